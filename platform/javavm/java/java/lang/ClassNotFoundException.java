// Thrown by the virtual machine or the core library; see its name.
package java.lang;

public class ClassNotFoundException extends Exception {
    public ClassNotFoundException() {
    }

    public ClassNotFoundException(String s) {
        super(s);
    }
}
