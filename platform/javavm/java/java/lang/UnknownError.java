// Thrown by the virtual machine or the core library; see its name.
package java.lang;

public class UnknownError extends VirtualMachineError {
    public UnknownError() {
    }

    public UnknownError(String s) {
        super(s);
    }
}
