// Thrown by the virtual machine or the core library; see its name.
package java.lang;

public class NoSuchFieldError extends IncompatibleClassChangeError {
    public NoSuchFieldError() {
    }

    public NoSuchFieldError(String s) {
        super(s);
    }
}
