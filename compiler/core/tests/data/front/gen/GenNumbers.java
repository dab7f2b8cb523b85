// Writes the reference tables of Java's numeric conversions and float/double texts.
// Run once with a JDK whose Double.toString gives the shortest decimal (release 19 or later):
//   java GenNumbers.java > ../numbers.txt
import java.util.Random;

public class GenNumbers {
    static void d(double v) {
        System.out.println("D " + Long.toHexString(Double.doubleToRawLongBits(v)) + " " + Double.toString(v)
            + " " + (int) v + " " + (long) v + " " + Float.floatToRawIntBits((float) v));
    }
    static void f(float v) {
        System.out.println("F " + Integer.toHexString(Float.floatToRawIntBits(v)) + " " + Float.toString(v)
            + " " + (int) v + " " + (long) v);
    }
    public static void main(String[] a) {
        double[] specials = {0.0, -0.0, Double.NaN, Double.POSITIVE_INFINITY, Double.NEGATIVE_INFINITY,
            1e30, -1e30, 1e19, -1e19, 2147483647.5, 2147483648.0, -2147483648.0, -2147483649.0,
            9.223372036854775807E18, -9.223372036854775808E18, 1.0, -1.5, 0.1, 0.001, 0.0001, 1e7,
            9999999.0, 1e-3, 123456789.0, Double.MIN_VALUE, Double.MAX_VALUE, Double.MIN_NORMAL,
            2e-3, 1e23, 2.82879384806159E17, 1.0E-5, 4.35, 100.0, 1e21, 1e22, 5e-324};
        for (double v : specials) d(v);
        float[] fs = {0f, -0f, Float.NaN, Float.POSITIVE_INFINITY, Float.NEGATIVE_INFINITY, 1e30f, -1e30f,
            Float.MIN_VALUE, Float.MAX_VALUE, Float.MIN_NORMAL, 0.1f, 1.0E7f, 9999999f, 0.001f, 1.0E-4f,
            3.4028235e38f, 1.4e-45f, 16777216f, 2147483648f, 1e10f};
        for (float v : fs) f(v);
        for (int e = -1074; e <= 1023; e++) d(Math.scalb(1.0, e));
        for (int e = -149; e <= 127; e++) f(Math.scalb(1.0f, e));
        for (int e = -325; e <= 309; e++) d(Double.parseDouble("1e" + e));
        for (int e = -46; e <= 39; e++) f(Float.parseFloat("1e" + e));
        for (int i = 0; i < 300; i++) { d(i); d(i / 10.0); f(i / 10.0f); f(i * 7.3f); }
        Random r = new Random(12345);
        for (int i = 0; i < 3000; i++) d(Double.longBitsToDouble(r.nextLong()));
        for (int i = 0; i < 1500; i++) d(r.nextDouble() * Math.pow(10, r.nextInt(30) - 10));
        for (int i = 0; i < 3000; i++) f(Float.intBitsToFloat(r.nextInt()));
        for (int i = 0; i < 1500; i++) f((float) (r.nextDouble() * Math.pow(10, r.nextInt(20) - 8)));
        // Integer arithmetic and narrowing.
        int[] ints = {0, 1, -1, 127, 128, 200, 255, 256, -129, 32767, 32768, 65535, 65536, -32769,
            Integer.MAX_VALUE, Integer.MIN_VALUE, 1 << 20, 0x12345678};
        for (int x : ints) {
            System.out.println("I " + x + " " + (byte) x + " " + (int) (char) x + " " + (short) x + " "
                + Float.floatToRawIntBits((float) x) + " " + Long.toHexString(Double.doubleToRawLongBits((double) x)));
            for (int y : new int[] {1, -1, 3, -7, 33, 65}) {
                System.out.println("II " + x + " " + y + " " + (x / y) + " " + (x % y) + " " + (x << y) + " "
                    + (x >> y) + " " + (x >>> y) + " " + (x * y) + " " + (x + y) + " " + (x - y));
            }
        }
        long[] longs = {0L, 1L, -1L, Long.MAX_VALUE, Long.MIN_VALUE, 1L << 53, (1L << 53) + 1, 0x123456789abcdefL,
            4294967296L, -4294967297L, 9007199254740993L};
        for (long x : longs) {
            System.out.println("L " + x + " " + (int) x + " " + Float.floatToRawIntBits((float) x) + " "
                + Long.toHexString(Double.doubleToRawLongBits((double) x)));
            for (long y : new long[] {1, -1, 3, -7, 33, 65}) {
                System.out.println("LL " + x + " " + y + " " + (x / y) + " " + (x % y) + " " + (x << y) + " "
                    + (x >> y) + " " + (x >>> y) + " " + (x * y));
            }
        }
    }
}
