// Test fixture: enumerates the ODBC data sources through NativeMetaData with the arrays its arguments ask for.
import tessaly.pxvn.metadata.NativeMetaData;

public class DataSources {
    static byte[] array(String size) {
        return size.equals("null") ? null : new byte[Integer.parseInt(size)];
    }

    static void fill(byte[] bytes) {
        for (int i = 0; bytes != null && i < bytes.length; i++)
            bytes[i] = (byte) 'Z';
    }

    // Byte 0, the bytes from 1 up to the first NUL (hex), where that NUL is, and how many
    // nonzero bytes follow it.
    static String describe(byte[] bytes) {
        if (bytes == null)
            return "null";
        StringBuffer text = new StringBuffer("len=" + bytes.length);
        if (bytes.length == 0)
            return text.toString();
        text.append(" b0=" + (bytes[0] & 255) + " text=");
        int i = 1;
        while (i < bytes.length && bytes[i] != 0) {
            text.append("0123456789abcdef".charAt((bytes[i] >> 4) & 15));
            text.append("0123456789abcdef".charAt(bytes[i] & 15));
            i++;
        }
        int nul = i < bytes.length ? i : -1;
        int tail = 0;
        for (i = nul + 1; nul >= 0 && i < bytes.length; i++)
            if (bytes[i] != 0)
                tail++;
        return text.append(" nul=" + nul + " tail=" + tail).toString();
    }

    static boolean call(int env, boolean first, byte[] name, byte[] description) {
        boolean ok = NativeMetaData.getOdbcDataSource(env, first, name, description);
        System.out.println("call " + first + " " + ok + " name " + describe(name) + " desc " + describe(description));
        return ok;
    }

    // Commands: list NAMESIZE DESCSIZE FILL (a whole enumeration, arrays refilled with 'Z'
    // before each call when FILL is 1) | odd NAMESIZE DESCSIZE (first source, then the odd
    // arrays asked for the next, then the next again with good arrays).
    public static void main(String[] args) {
        int i = 0;
        while (i < args.length) {
            String command = args[i++];
            int env = NativeMetaData.getOdbcEnv();
            System.out.println(command + " env " + (env != 0 ? "nonzero" : "zero"));
            if (command.equals("list")) {
                byte[] name = array(args[i++]);
                byte[] description = array(args[i++]);
                boolean refill = args[i++].equals("1");
                boolean first = true;
                boolean ok = true;
                while (ok) {
                    if (refill) {
                        fill(name);
                        fill(description);
                    }
                    ok = call(env, first, name, description);
                    first = false;
                }
            } else if (command.equals("odd")) {
                byte[] oddName = array(args[i++]);
                byte[] oddDescription = array(args[i++]);
                fill(oddName);
                fill(oddDescription);
                byte[] name = new byte[64];
                byte[] description = new byte[64];
                call(env, true, name, description);
                call(env, false, oddName, oddDescription);
                call(env, false, name, description);
            } else {
                System.out.println("unknown command " + command);
                System.exit(2);
            }
            System.out.println(command + " free " + NativeMetaData.freeOdbcEnv(env));
        }
    }
}
