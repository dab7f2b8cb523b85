// Thrown by the virtual machine or the core library; see its name.
package java.lang;

public class AbstractMethodError extends IncompatibleClassChangeError {
    public AbstractMethodError() {
    }

    public AbstractMethodError(String s) {
        super(s);
    }
}
