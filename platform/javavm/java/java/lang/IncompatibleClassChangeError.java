// Thrown by the virtual machine or the core library; see its name.
package java.lang;

public class IncompatibleClassChangeError extends LinkageError {
    public IncompatibleClassChangeError() {
    }

    public IncompatibleClassChangeError(String s) {
        super(s);
    }
}
