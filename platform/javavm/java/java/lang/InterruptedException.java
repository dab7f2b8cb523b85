// Thrown by the virtual machine or the core library; see its name.
package java.lang;

public class InterruptedException extends Exception {
    public InterruptedException() {
    }

    public InterruptedException(String s) {
        super(s);
    }
}
