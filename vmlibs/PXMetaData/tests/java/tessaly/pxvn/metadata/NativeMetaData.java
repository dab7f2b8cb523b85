// Test fixture: the component library's data-source class, natives from PXMetaData.
package tessaly.pxvn.metadata;

public class NativeMetaData {
    static {
        System.loadLibrary("PXMetaData");
    }

    public static native int freeOdbcEnv(int environment);

    public static native boolean getOdbcDataSource(int environment, boolean first, byte[] name,
                                                   byte[] description);

    public static native int getOdbcEnv();
}
