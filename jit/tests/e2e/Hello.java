// A program run with the JIT loaded: a large method (compiled on its first call), a small one
// (interpreted on its first call, compiled on its second), a class initialiser.
public class Hello {
    static int seed = 7;

    static int small(int x) {
        return x + seed;
    }

    static int big(int n) {
        int a = 1, b = 2, c = 3, d = 4;
        for (int i = 0; i < n; i++) {
            a = a * 31 + i;
            b = b ^ (a >>> 3);
            c = c + (b & 0xFF) - (a % 7);
            d = d * 3 + c;
            if ((d & 1) == 0) {
                a = a + d;
            } else {
                b = b - c;
            }
        }
        try {
            return a / (n - 10) + b + c + d;
        } catch (ArithmeticException e) {
            return a + b + c + d;
        }
    }

    public static void main(String[] args) {
        System.out.println(small(1));
        System.out.println(small(2));
        System.out.println(big(10));
        System.out.println(big(20));
    }
}
