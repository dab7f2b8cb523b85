// Thrown by the virtual machine or the core library; see its name.
package java.lang;

public class ClassCircularityError extends LinkageError {
    public ClassCircularityError() {
    }

    public ClassCircularityError(String s) {
        super(s);
    }
}
