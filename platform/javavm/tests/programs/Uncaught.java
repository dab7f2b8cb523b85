// An exception that nobody catches ends the program with exit code 1.
public class Uncaught {
    static void fail(int depth) {
        if (depth == 0)
            throw new UnsupportedOperationException("nobody catches this");
        fail(depth - 1);
    }

    public static void main(String[] args) {
        System.out.println("before");
        fail(3);
        System.out.println("never");
    }
}
