// Thrown by the virtual machine or the core library; see its name.
package java.lang;

public class VerifyError extends LinkageError {
    public VerifyError() {
    }

    public VerifyError(String s) {
        super(s);
    }
}
