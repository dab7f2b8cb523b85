// Deep and mutual recursion, and running out of stack.
public class Recursion {
    static long sum(int n) {
        return n == 0 ? 0 : n + sum(n - 1);
    }

    static boolean even(int n) {
        return n == 0 || odd(n - 1);
    }

    static boolean odd(int n) {
        return n != 0 && even(n - 1);
    }

    static int ackermann(int m, int n) {
        if (m == 0)
            return n + 1;
        if (n == 0)
            return ackermann(m - 1, 1);
        return ackermann(m - 1, ackermann(m, n - 1));
    }

    static int endless(int n) {
        return endless(n + 1) + 1;
    }

    static double wide(double a, long b, int c, double d) {
        if (c == 0)
            return a + b + d;
        return wide(a + 0.5, b + 2, c - 1, d * 1.5) - 1.0;
    }

    public static void main(String[] args) {
        System.out.println(sum(5000) + " " + even(3001) + " " + odd(3001) + " " + ackermann(2, 300));
        System.out.println(Long.toHexString(Double.doubleToLongBits(wide(1.0, 3L, 200, 1.0))));
        try {
            endless(0);
        } catch (StackOverflowError e) {
            System.out.println("caught " + e.getClass().getName());
        }
        System.out.println(sum(1000));
    }
}
