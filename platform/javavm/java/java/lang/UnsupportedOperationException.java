// Thrown by the virtual machine or the core library; see its name.
package java.lang;

public class UnsupportedOperationException extends RuntimeException {
    public UnsupportedOperationException() {
    }

    public UnsupportedOperationException(String s) {
        super(s);
    }
}
