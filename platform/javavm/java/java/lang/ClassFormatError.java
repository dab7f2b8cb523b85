// Thrown by the virtual machine or the core library; see its name.
package java.lang;

public class ClassFormatError extends LinkageError {
    public ClassFormatError() {
    }

    public ClassFormatError(String s) {
        super(s);
    }
}
