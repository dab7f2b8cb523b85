// Thrown by the virtual machine or the core library; see its name.
package java.lang;

public class OutOfMemoryError extends VirtualMachineError {
    public OutOfMemoryError() {
    }

    public OutOfMemoryError(String s) {
        super(s);
    }
}
