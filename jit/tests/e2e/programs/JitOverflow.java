// Stack overflows in compiled recursion, three in a row on one thread, each caught; exceptions
// thrown and caught across compiled frames; math intrinsics and System.arraycopy from compiled code.
// hot: endless(I)I
// hot: twice(I)I
// hot: overflowOnce(I)Ljava/lang/String;
// hot: thrower(I)I
// hot: catcher(I)I
// hot: absolutes()Ljava/lang/String;
// hot: library(D)D
// hot: shift([II)I
public class JitOverflow {
    static int endless(int n) {
        return endless(n + 1) + 1;
    }

    static int twice(int n) {
        return twice(n + 1) + twice(n + 2);
    }

    static String overflowOnce(int round) {
        try {
            return "no overflow " + (round & 1) + endless(round);
        } catch (StackOverflowError e) {
            return "round " + round + " caught " + e.getClass().getName();
        }
    }

    static int thrower(int n) {
        if (n == 0) throw new IllegalStateException("depth reached");
        return thrower(n - 1) + 1;
    }

    static int catcher(int n) {
        try {
            return thrower(n);
        } catch (IllegalStateException e) {
            return -n;
        }
    }

    static String absolutes() {
        int i = Integer.MIN_VALUE;
        long l = Long.MIN_VALUE;
        float f = -0.0f;
        double d = -0.0;
        return Math.abs(i) + " " + Math.abs(-7) + " " + Math.abs(l) + " " + Math.abs(-9L) + " "
                + (1 / Math.abs(f)) + " " + (1 / Math.abs(d)) + " " + Math.abs(-2.5f) + " "
                + Math.abs(Double.NEGATIVE_INFINITY) + " " + Math.abs(Double.NaN);
    }

    static double library(double x) {
        return Math.sqrt(x) + Math.floor(x / 3) + Math.ceil(x / 7) + Math.pow(x, 2) + Math.exp(0)
                + Math.log(1) + Math.atan2(0, 1) + Math.sin(0) + Math.cos(0) + Math.tan(0)
                + Math.asin(0) + Math.acos(1) + Math.atan(0);
    }

    static int shift(int[] a, int by) {
        System.arraycopy(a, 0, a, by, a.length - by);
        int s = 0;
        for (int i = 0; i < a.length; i++) s = s * 3 + a[i];
        return s;
    }

    public static void main(String[] args) {
        for (int round = 1; round <= 3; round++) System.out.println(overflowOnce(round));
        try {
            twice(0);
        } catch (StackOverflowError e) {
            System.out.println("branching recursion caught " + e.getClass().getName());
        }
        System.out.println(catcher(5000));
        System.out.println(absolutes());
        for (int k = 0; k < 50; k++) {
            double r = library(k);
            if (k % 10 == 0) System.out.println(r);
        }
        int[] a = {1, 2, 3, 4, 5, 6, 7, 8};
        System.out.println(shift(a, 3));
        try {
            System.arraycopy(a, 0, a, 0x7FFFFFF0, 0x20);
        } catch (ArrayIndexOutOfBoundsException e) {
            System.out.println("arraycopy near 2^31: " + e.getClass().getName());
        }
        System.out.println(overflowOnce(4));
    }
}
