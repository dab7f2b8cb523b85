// Thrown by the virtual machine or the core library; see its name.
package java.lang;

public class IllegalAccessError extends IncompatibleClassChangeError {
    public IllegalAccessError() {
    }

    public IllegalAccessError(String s) {
        super(s);
    }
}
