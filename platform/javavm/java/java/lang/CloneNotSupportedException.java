// Thrown by the virtual machine or the core library; see its name.
package java.lang;

public class CloneNotSupportedException extends Exception {
    public CloneNotSupportedException() {
    }

    public CloneNotSupportedException(String s) {
        super(s);
    }
}
