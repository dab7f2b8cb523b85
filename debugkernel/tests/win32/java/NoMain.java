// A class without a main method: the kernel refuses to launch it.
public class NoMain {
    static int value = 1;
}
