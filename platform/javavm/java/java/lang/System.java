// Standard streams, time, array copies, native libraries and exit.
package java.lang;

import java.io.FileDescriptor;
import java.io.FileOutputStream;
import java.io.PrintStream;

public final class System {
    public static final PrintStream out = new PrintStream(new FileOutputStream(FileDescriptor.out));
    public static final PrintStream err = new PrintStream(new FileOutputStream(FileDescriptor.err));

    private System() {
    }

    public static native void arraycopy(Object src, int srcPos, Object dest, int destPos, int length);

    public static native long currentTimeMillis();

    public static native int identityHashCode(Object x);

    public static native void exit(int status);

    public static native void loadLibrary(String libname);

    public static native String getenv(String name);

    public static String getProperty(String key) {
        if (key.equals("line.separator"))
            return "\n";
        if (key.equals("file.separator"))
            return "\\";
        if (key.equals("path.separator"))
            return ";";
        if (key.equals("java.version"))
            return "1.1";
        return null;
    }

    public static String getProperty(String key, String def) {
        String v = getProperty(key);
        return v == null ? def : v;
    }
}
