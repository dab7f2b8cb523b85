// Thrown by the virtual machine or the core library; see its name.
package java.lang;

public class Exception extends Throwable {
    public Exception() {
    }

    public Exception(String s) {
        super(s);
    }
}
