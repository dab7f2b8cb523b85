// Thrown by the virtual machine or the core library; see its name.
package java.lang;

public class IllegalMonitorStateException extends RuntimeException {
    public IllegalMonitorStateException() {
    }

    public IllegalMonitorStateException(String s) {
        super(s);
    }
}
