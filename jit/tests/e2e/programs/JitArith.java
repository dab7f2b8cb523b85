// Edge values of int, long, float and double arithmetic computed by compiled static methods.
// hot: idiv(II)I
// hot: irem(II)I
// hot: quarter(I)I
// hot: remQuarter(I)I
// hot: ldiv(JJ)J
// hot: lrem(JJ)J
// hot: shl(II)I
// hot: f2i(F)I
// hot: d2l(D)J
// hot: fsum(FF)F
// hot: drem(DD)D
// hot: fcmpl(FF)I
// hot: fcmpg(FF)I
// hot: lmix(JJ)J
public class JitArith {
    static int idiv(int a, int b) { return a / b; }
    static int irem(int a, int b) { return a % b; }
    static int quarter(int a) { return a / 4; }
    static int remQuarter(int a) { return a % 4; }
    static long ldiv(long a, long b) { return a / b; }
    static long lrem(long a, long b) { return a % b; }
    static int shl(int x, int n) { return x << n; }
    static int f2i(float f) { return (int) f; }
    static long d2l(double d) { return (long) d; }
    static float fsum(float a, float b) { float s = a + b; return s; }
    static double drem(double a, double b) { return a % b; }
    static int fcmpl(float a, float b) {
        int r = 0;
        if (a < b) r |= 1;
        if (a > b) r |= 2;
        if (a == b) r |= 4;
        if (a != b) r |= 8;
        if (a <= b) r |= 16;
        if (a >= b) r |= 32;
        return r;
    }
    static int fcmpg(float a, float b) {
        int r = 0;
        if (!(a < b)) r |= 1;
        if (!(a > b)) r |= 2;
        if (!(a <= b)) r |= 4;
        if (!(a >= b)) r |= 8;
        return r;
    }
    static long lmix(long a, long b) {
        long r = a * b + (a >> 3) - (b >>> 5) + (a << 7);
        r ^= (a & b) | (a - b);
        if (a < b) r += 1;
        if (a == b) r += 2;
        if (a > b) r -= 3;
        return -r;
    }

    public static void main(String[] args) {
        for (int round = 0; round < 2; round++) {
            System.out.println(idiv(7, -2) + " " + irem(7, -2));
            System.out.println(quarter(-7) + " " + remQuarter(-7) + " " + quarter(7) + " " + remQuarter(-8));
            System.out.println(idiv(-2147483648, -1) + " " + irem(-2147483648, -1));
            System.out.println(ldiv(Long.MIN_VALUE, -1L) + " " + lrem(Long.MIN_VALUE, -1L));
            System.out.println(ldiv(1000000000000L, 7L) + " " + lrem(-1000000000000L, 7L));
            System.out.println(shl(3, 33) + " " + shl(-1, 31) + " " + shl(5, -1));
            System.out.println(f2i(Float.NaN) + " " + f2i(1e20f) + " " + f2i(-1e20f) + " " + f2i(-2.9f));
            System.out.println(d2l(Double.NaN) + " " + d2l(1e30) + " " + d2l(-1e30) + " " + d2l(-2.9));
            System.out.println(fsum(16777216f, 1f) + " " + fsum(0.1f, 0.2f));
            System.out.println(drem(-5.0, 5.0) + " " + drem(5.0, Double.POSITIVE_INFINITY) + " " + drem(5.5, 2.0));
            System.out.println(fcmpl(1f, 2f) + " " + fcmpl(2f, 1f) + " " + fcmpl(1f, 1f) + " " + fcmpl(Float.NaN, 1f));
            System.out.println(fcmpg(1f, 2f) + " " + fcmpg(Float.NaN, 1f) + " " + fcmpg(1f, Float.NaN));
            System.out.println(lmix(123456789012L, -98765L) + " " + lmix(-5L, -5L) + " " + lmix(Long.MAX_VALUE, 3L));
            try {
                System.out.println(idiv(1, 0));
            } catch (ArithmeticException e) {
                System.out.println("int: " + e.getMessage());
            }
            try {
                System.out.println(ldiv(5L, 0L));
            } catch (ArithmeticException e) {
                System.out.println("long: " + e.getMessage());
            }
            try {
                System.out.println(lrem(0L, 0L));
            } catch (ArithmeticException e) {
                System.out.println("long rem: " + e.getMessage());
            }
        }
    }
}
