// Thrown by the virtual machine or the core library; see its name.
package java.lang;

public class VirtualMachineError extends Error {
    public VirtualMachineError() {
    }

    public VirtualMachineError(String s) {
        super(s);
    }
}
