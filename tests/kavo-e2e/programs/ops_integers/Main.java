// int and long arithmetic at the edges: wrapping, division and remainder signs, shifts by large
// counts, bit operations, narrowing casts, folded constants beside run-time values.
public class Main {
    static final int MIN = -2147483648;
    static final int MAX = 2147483647;
    static final long LMIN = -9223372036854775808L;
    static final long LMAX = 9223372036854775807L;
    static final int FOLDED = (MAX + 1) / -1 + (7 % -3) * 100 + (1 << 33) + (-1 >>> 28);
    static final long LFOLDED = (LMAX + 1) / -1 + (1L << 65) + (-1L >>> 60) + 3L * 'a';

    static int[] ints = {0, 1, -1, 7, -7, 3, -3, 31, 33, MIN, MAX, 65535, -65536};
    static long[] longs = {0L, 1L, -1L, 7L, -7L, 63L, 65L, LMIN, LMAX, 4294967296L, -4294967297L};

    public static void main(String[] args) {
        System.out.println(FOLDED);
        System.out.println(LFOLDED);
        System.out.println(MIN / -1);
        System.out.println(MIN % -1);
        System.out.println(-MIN);
        System.out.println(~0 + " " + ~LMAX + " " + -LMIN);
        for (int i = 0; i < ints.length; i++) {
            int a = ints[i];
            for (int j = 0; j < ints.length; j++) {
                int b = ints[j];
                String line = a + " " + b + ": " + (a + b) + " " + (a - b) + " " + (a * b) + " "
                        + (a & b) + " " + (a | b) + " " + (a ^ b) + " " + (a << b) + " " + (a >> b)
                        + " " + (a >>> b) + " " + (a < b) + (a <= b) + (a > b) + (a >= b)
                        + (a == b) + (a != b);
                if (b != 0) line = line + " " + (a / b) + " " + (a % b);
                System.out.println(line);
            }
        }
        for (int i = 0; i < longs.length; i++) {
            long a = longs[i];
            for (int j = 0; j < longs.length; j++) {
                long b = longs[j];
                String line = a + " " + b + ": " + (a + b) + " " + (a - b) + " " + (a * b) + " "
                        + (a & b) + " " + (a | b) + " " + (a ^ b) + " " + (a << b) + " " + (a >> b)
                        + " " + (a >>> b) + " " + (a << (int) b) + " " + (a < b) + (a <= b)
                        + (a > b) + (a >= b) + (a == b) + (a != b);
                if (b != 0) line = line + " " + (a / b) + " " + (a % b);
                System.out.println(line);
            }
        }
        // Mixed int and long: the int operand widens; an int shifted by a long count stays int.
        int x = 1000000;
        long y = 3000000000L;
        System.out.println(x * x);
        System.out.println(x * (long) x);
        System.out.println(x + y);
        System.out.println(x << 40L);
        System.out.println(y >> 3 + x);
        // Narrowing casts.
        int[] narrow = {200, -200, 65535, 65536, 40000, -32769, MAX, MIN};
        for (int i = 0; i < narrow.length; i++) {
            int v = narrow[i];
            System.out.println(v + " " + (byte) v + " " + (short) v + " " + (int) (char) v + " "
                    + (long) v + " " + (int) (long) v);
        }
        System.out.println((byte) 200 + " " + (int) (char) -1 + " " + (short) 65535);
        System.out.println((int) LMAX + " " + (byte) LMIN + " " + (char) 65 + (char) ('a' + 1));
        // Division by zero throws at run time.
        int zero = ints[0];
        try {
            System.out.println(1 / zero);
        } catch (ArithmeticException e) {
            System.out.println("int: " + e.getMessage());
        }
        try {
            System.out.println(1L % (long) zero);
        } catch (ArithmeticException e) {
            System.out.println("long: " + e.getMessage());
        }
        try {
            System.out.println(Zero.Z);
        } catch (ExceptionInInitializerError e) {
            System.out.println("constant: " + e.getCause());
        }
        try {
            System.out.println(1 / 0 == 0 ? "folded" : "not folded");
        } catch (ArithmeticException e) {
            System.out.println("expression: " + e.getMessage());
        }
    }
}

// A constant division by zero is no constant: the class still compiles and its initialiser
// throws.
class Zero {
    static final int Z = 1 / 0;
}
