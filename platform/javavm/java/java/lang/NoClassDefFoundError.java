// Thrown by the virtual machine or the core library; see its name.
package java.lang;

public class NoClassDefFoundError extends LinkageError {
    public NoClassDefFoundError() {
    }

    public NoClassDefFoundError(String s) {
        super(s);
    }
}
