// Test fixture: the compiler's host class as a virtual machine sees it, natives from tokrahost.
package tessaly.compiler.util;

public class Host {
    static {
        System.loadLibrary("tokrahost");
    }

    public static native long dosTime2timeStamp(int dosDateTime);

    public static native long fileTimeStamp(String path);

    public static native String getSourcePath();

    public static native boolean inflateFully(byte[] out, byte[] in);

    public static native long nowTimeStamp();

    public static native long timeStampOffset(long difference);
}
