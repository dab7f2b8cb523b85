// Thrown by the virtual machine or the core library; see its name.
package java.lang;

public class RuntimeException extends Exception {
    public RuntimeException() {
    }

    public RuntimeException(String s) {
        super(s);
    }
}
