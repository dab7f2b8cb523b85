// Test fixture: calls each native of tessaly.compiler.util.Host as its arguments ask, one line per call.
import tessaly.compiler.util.Host;

public class HostCalls {
    static String hex(byte[] bytes) {
        StringBuffer text = new StringBuffer();
        for (int i = 0; i < bytes.length; i++) {
            text.append("0123456789abcdef".charAt((bytes[i] >> 4) & 15));
            text.append("0123456789abcdef".charAt(bytes[i] & 15));
        }
        return text.toString();
    }

    static byte[] unhex(String text) {
        byte[] bytes = new byte[text.length() / 2];
        for (int i = 0; i < bytes.length; i++) {
            int high = "0123456789abcdef".indexOf(text.charAt(2 * i));
            int low = "0123456789abcdef".indexOf(text.charAt(2 * i + 1));
            bytes[i] = (byte) (high * 16 + low);
        }
        return bytes;
    }

    // Commands: dos N | offset N | file PATH | filesub PATH | filenull | now | source |
    // inflate OUTLENGTH HEX | inflatenullout HEX | inflatenullin OUTLENGTH
    public static void main(String[] args) {
        int i = 0;
        while (i < args.length) {
            String command = args[i++];
            if (command.equals("dos")) {
                int dos = (int) Long.parseLong(args[i++]);
                System.out.println("dos " + dos + " " + Host.dosTime2timeStamp(dos));
            } else if (command.equals("offset")) {
                long t = Long.parseLong(args[i++]);
                System.out.println("offset " + t + " " + Host.timeStampOffset(t));
            } else if (command.equals("file")) {
                String path = args[i++];
                System.out.println("file " + path + " " + Host.fileTimeStamp(path));
            } else if (command.equals("filesub")) {
                String path = args[i++];
                // A String that starts inside its char array and ends before the array's end.
                String inner = ("xx" + path + "yy").substring(2, 2 + path.length());
                System.out.println("filesub " + path + " " + Host.fileTimeStamp(inner));
            } else if (command.equals("filenull")) {
                System.out.println("filenull " + Host.fileTimeStamp(null));
            } else if (command.equals("now")) {
                System.out.println("now " + Host.nowTimeStamp());
            } else if (command.equals("source")) {
                String path = Host.getSourcePath();
                System.out.println("source " + (path == null ? "null" : "\"" + path + "\""));
            } else if (command.equals("inflate")) {
                byte[] out = new byte[Integer.parseInt(args[i++])];
                boolean ok = Host.inflateFully(out, unhex(args[i++]));
                System.out.println("inflate " + out.length + " " + ok + (ok ? " " + hex(out) : ""));
            } else if (command.equals("inflatenullout")) {
                System.out.println("inflatenullout " + Host.inflateFully(null, unhex(args[i++])));
            } else if (command.equals("inflatenullin")) {
                byte[] out = new byte[Integer.parseInt(args[i++])];
                System.out.println("inflatenullin " + Host.inflateFully(out, null) + " " + hex(out));
            } else {
                System.out.println("unknown command " + command);
                System.exit(2);
            }
        }
    }
}
