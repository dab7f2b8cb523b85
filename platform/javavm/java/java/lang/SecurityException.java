// Thrown by the virtual machine or the core library; see its name.
package java.lang;

public class SecurityException extends RuntimeException {
    public SecurityException() {
    }

    public SecurityException(String s) {
        super(s);
    }
}
