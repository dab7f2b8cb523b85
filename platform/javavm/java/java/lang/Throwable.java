// The root of exceptions and errors; the stack trace is recorded by the virtual machine.
package java.lang;

public class Throwable implements java.io.Serializable {
    private String detailMessage;
    private Object backtrace;
    private Throwable cause;

    public Throwable() {
        fillInStackTrace();
    }

    public Throwable(String message) {
        fillInStackTrace();
        detailMessage = message;
    }

    public Throwable(String message, Throwable cause) {
        this(message);
        this.cause = cause;
    }

    public Throwable(Throwable cause) {
        this(cause == null ? null : cause.toString());
        this.cause = cause;
    }

    public String getMessage() {
        return detailMessage;
    }

    public String getLocalizedMessage() {
        return getMessage();
    }

    public Throwable getCause() {
        return cause;
    }

    public native Throwable fillInStackTrace();

    public String toString() {
        String m = getLocalizedMessage();
        String n = getClass().getName();
        return m != null ? n + ": " + m : n;
    }

    public void printStackTrace() {
        System.err.println(this);
        printStackTrace0();
        if (cause != null && cause != this) {
            System.err.print("Caused by: ");
            cause.printStackTrace();
        }
    }

    private native void printStackTrace0();
}
