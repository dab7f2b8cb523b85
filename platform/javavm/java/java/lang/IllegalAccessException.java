// Thrown by the virtual machine or the core library; see its name.
package java.lang;

public class IllegalAccessException extends Exception {
    public IllegalAccessException() {
    }

    public IllegalAccessException(String s) {
        super(s);
    }
}
