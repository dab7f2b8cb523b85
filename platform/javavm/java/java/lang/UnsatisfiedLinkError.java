// Thrown by the virtual machine or the core library; see its name.
package java.lang;

public class UnsatisfiedLinkError extends LinkageError {
    public UnsatisfiedLinkError() {
    }

    public UnsatisfiedLinkError(String s) {
        super(s);
    }
}
