// Thrown by the virtual machine or the core library; see its name.
package java.lang;

public class InternalError extends VirtualMachineError {
    public InternalError() {
    }

    public InternalError(String s) {
        super(s);
    }
}
