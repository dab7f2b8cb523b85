// Thrown by the virtual machine or the core library; see its name.
package java.lang;

public class InstantiationException extends Exception {
    public InstantiationException() {
    }

    public InstantiationException(String s) {
        super(s);
    }
}
