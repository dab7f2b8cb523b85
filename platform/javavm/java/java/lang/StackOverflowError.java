// Thrown by the virtual machine or the core library; see its name.
package java.lang;

public class StackOverflowError extends VirtualMachineError {
    public StackOverflowError() {
    }

    public StackOverflowError(String s) {
        super(s);
    }
}
