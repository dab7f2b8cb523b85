// Bytes written straight to a standard stream.
package java.io;

public class FileOutputStream extends OutputStream {
    private final FileDescriptor fd;

    public FileOutputStream(FileDescriptor fdObj) {
        fd = fdObj;
    }

    public void write(int b) throws IOException {
        writeBytes(fd.fd, new byte[] {(byte) b}, 0, 1);
    }

    public void write(byte[] b, int off, int len) throws IOException {
        writeBytes(fd.fd, b, off, len);
    }

    private static native void writeBytes(int fd, byte[] b, int off, int len);
}
