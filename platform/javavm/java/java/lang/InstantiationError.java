// Thrown by the virtual machine or the core library; see its name.
package java.lang;

public class InstantiationError extends IncompatibleClassChangeError {
    public InstantiationError() {
    }

    public InstantiationError(String s) {
        super(s);
    }
}
