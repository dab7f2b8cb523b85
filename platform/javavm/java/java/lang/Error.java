// Thrown by the virtual machine or the core library; see its name.
package java.lang;

public class Error extends Throwable {
    public Error() {
    }

    public Error(String s) {
        super(s);
    }
}
