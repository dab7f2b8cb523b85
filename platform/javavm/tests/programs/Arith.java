// Arithmetic of every primitive type; floating results are printed as bit patterns.
public class Arith {
    static void f(String what, float v) {
        System.out.println(what + " " + Integer.toHexString(Float.floatToIntBits(v)));
    }

    static void d(String what, double v) {
        System.out.println(what + " " + Long.toHexString(Double.doubleToLongBits(v)));
    }

    static int[] ints = {0, 1, -1, 7, -7, 123456789, Integer.MAX_VALUE, Integer.MIN_VALUE};
    static long[] longs = {0L, 1L, -1L, 7L, -7L, 123456789012345L, Long.MAX_VALUE, Long.MIN_VALUE};
    static float[] floats = {0.0f, -0.0f, 1.5f, -2.75f, 1e30f, 3.4e38f, 1e-40f, Float.NaN, Float.POSITIVE_INFINITY, Float.NEGATIVE_INFINITY};
    static double[] doubles = {0.0, -0.0, 1.5, -2.75, 1e300, 1e-310, 0.1, Double.NaN, Double.POSITIVE_INFINITY, -1e19, 9.3e18};

    public static void main(String[] args) {
        for (int a : ints) {
            for (int b : ints) {
                StringBuilder sb = new StringBuilder();
                sb.append(a + b).append(' ').append(a - b).append(' ').append(a * b).append(' ');
                sb.append(a & b).append(' ').append(a | b).append(' ').append(a ^ b).append(' ');
                sb.append(a << (b & 63)).append(' ').append(a >> b).append(' ').append(a >>> b).append(' ');
                sb.append(a < b).append(a == b).append(a >= b).append(' ');
                if (b != 0)
                    sb.append(a / b).append(' ').append(a % b);
                else
                    try {
                        sb.append(a / b);
                    } catch (ArithmeticException e) {
                        sb.append(e.getClass().getName());
                    }
                System.out.println(sb);
            }
            System.out.println((byte) a + " " + (short) a + " " + (int) (char) a + " " + (long) a + " " + -a);
            f("i2f", (float) a);
            d("i2d", (double) a);
        }
        for (long a : longs) {
            for (long b : longs) {
                StringBuilder sb = new StringBuilder();
                sb.append(a + b).append(' ').append(a - b).append(' ').append(a * b).append(' ');
                sb.append(a & b).append(' ').append(a | b).append(' ').append(a ^ b).append(' ');
                sb.append(a << b).append(' ').append(a >> b).append(' ').append(a >>> b).append(' ');
                sb.append(a < b).append(a == b).append(a >= b).append(' ');
                if (b != 0)
                    sb.append(a / b).append(' ').append(a % b);
                else
                    try {
                        sb.append(a % b);
                    } catch (ArithmeticException e) {
                        sb.append(e.getMessage());
                    }
                System.out.println(sb);
            }
            System.out.println((int) a + " " + (short) a + " " + -a);
            f("l2f", (float) a);
            d("l2d", (double) a);
        }
        for (float a : floats) {
            for (float b : floats) {
                f("fadd", a + b);
                f("fsub", a - b);
                f("fmul", a * b);
                f("fdiv", a / b);
                f("frem", a % b);
                System.out.println((a < b) + " " + (a > b) + " " + (a == b) + " " + (a != b));
            }
            System.out.println((int) a + " " + (long) a);
            d("f2d", (double) a);
            f("fneg", -a);
        }
        for (double a : doubles) {
            for (double b : doubles) {
                d("dadd", a + b);
                d("dsub", a - b);
                d("dmul", a * b);
                d("ddiv", a / b);
                d("drem", a % b);
                System.out.println((a < b) + " " + (a <= b) + " " + (a == b));
            }
            System.out.println((int) a + " " + (long) a + " " + (char) a);
            f("d2f", (float) a);
        }
        char c = 'A';
        c += 2;
        c++;
        short s = (short) 40000;
        byte by = (byte) 200;
        by += 100;
        System.out.println(c + " " + (int) c + " " + s + " " + by + " " + (s * by) + " " + (char) (c + 1));
        d("sqrt", Math.sqrt(2.0));
        d("floor", Math.floor(-2.5));
        d("ceil", Math.ceil(-2.5));
        d("pow", Math.pow(2.0, 10.0));
        System.out.println(Math.abs(-5) + " " + Math.abs(Integer.MIN_VALUE) + " " + Math.abs(-5L) + " " + Math.max(3, 9) + " " + Math.min(-3L, 4L));
        f("fabs", Math.abs(-0.0f));
        d("dmax", Math.max(-0.0, 0.0));
        d("dmin", Math.min(-0.0, 0.0));
        d("dminnan", Math.min(Double.NaN, 1.0));
        System.out.println(Math.round(2.5) + " " + Math.round(-2.5) + " " + Math.round(2.4f) + " " + Math.round(Double.NaN));
        int i = 10;
        i += i++ + ++i;
        long l = 5;
        l <<= 62;
        System.out.println(i + " " + l + " " + (l >>> 60) + " " + (0x7fffffff + 1) + " " + (Long.MAX_VALUE + 1));
        System.out.println(Integer.toHexString(-1) + " " + Integer.toOctalString(8) + " " + Integer.toBinaryString(10) + " " + Long.toHexString(Long.MIN_VALUE));
        System.out.println(1.5 + " " + 2.5f + " " + 100.0 + " " + 0.001 + " " + 1e7 + " " + (-3.0f));
    }
}
