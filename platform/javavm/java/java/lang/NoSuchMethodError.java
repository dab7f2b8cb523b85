// Thrown by the virtual machine or the core library; see its name.
package java.lang;

public class NoSuchMethodError extends IncompatibleClassChangeError {
    public NoSuchMethodError() {
    }

    public NoSuchMethodError(String s) {
        super(s);
    }
}
