// Thrown by the virtual machine or the core library; see its name.
package java.lang;

public class NullPointerException extends RuntimeException {
    public NullPointerException() {
    }

    public NullPointerException(String s) {
        super(s);
    }
}
