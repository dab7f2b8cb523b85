// An exception escaped a static initialiser.
package java.lang;

public class ExceptionInInitializerError extends LinkageError {
    private Throwable exception;

    public ExceptionInInitializerError() {
    }

    public ExceptionInInitializerError(String s) {
        super(s);
    }

    public ExceptionInInitializerError(Throwable thrown) {
        exception = thrown;
    }

    public Throwable getException() {
        return exception;
    }

    public Throwable getCause() {
        return exception;
    }
}
