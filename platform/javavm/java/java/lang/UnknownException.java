// Thrown by the virtual machine or the core library; see its name.
package java.lang;

public class UnknownException extends RuntimeException {
    public UnknownException() {
    }

    public UnknownException(String s) {
        super(s);
    }
}
