// Thrown by the virtual machine or the core library; see its name.
package java.lang;

public class LinkageError extends Error {
    public LinkageError() {
    }

    public LinkageError(String s) {
        super(s);
    }
}
