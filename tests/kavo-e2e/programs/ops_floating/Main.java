// float and double arithmetic at the edges: NaN and infinities in arithmetic and comparisons,
// signed zeros, remainders, conversions to and from integers, folded constants.
public class Main {
    static final double NAN = 0.0 / 0.0;
    static final float FNAN = 0.0f / 0.0f;
    static final double FOLDED = 1.0 / 0.0 + (5.0 % 2.0) * 10 + -(0.0);
    static final float FFOLDED = 1.0f / 3.0f + 1e-45f * 0.5f;

    static double[] doubles = {0.0, -0.0, 1.0, -1.5, 0.1, 2.5, 1e300, 4.9e-324, 1e30, -3.9, 3.9,
        2147483648.5, NAN, 1.0 / 0.0, -1.0 / 0.0};
    static float[] floats = {0.0f, -0.0f, 1.0f, -1.5f, 0.1f, 2.5f, 3.4028235e38f, 1.4e-45f,
        1e10f, FNAN, 1.0f / 0.0f, -1.0f / 0.0f};

    public static void main(String[] args) {
        System.out.println(FOLDED + " " + FFOLDED + " " + NAN + " " + FNAN);
        System.out.println((NAN < 1.0) + " " + (NAN > 1.0) + " " + (NAN == NAN) + " " + (NAN != NAN));
        System.out.println(1.0 / -0.0 + " " + -0.0 + " " + (0.0 == -0.0) + " " + 0.1f + " " + 0.1);
        for (int i = 0; i < doubles.length; i++) {
            double a = doubles[i];
            for (int j = 0; j < doubles.length; j++) {
                double b = doubles[j];
                System.out.println(a + " " + b + ": " + (a + b) + " " + (a - b) + " " + (a * b) + " "
                        + (a / b) + " " + (a % b) + " " + (a < b) + (a <= b) + (a > b) + (a >= b)
                        + (a == b) + (a != b));
            }
        }
        for (int i = 0; i < floats.length; i++) {
            float a = floats[i];
            for (int j = 0; j < floats.length; j++) {
                float b = floats[j];
                System.out.println(a + " " + b + ": " + (a + b) + " " + (a - b) + " " + (a * b) + " "
                        + (a / b) + " " + (a % b) + " " + (a < b) + (a <= b) + (a > b) + (a >= b)
                        + (a == b) + (a != b));
            }
        }
        // Conversions: toward zero, saturating, NaN to 0.
        for (int i = 0; i < doubles.length; i++) {
            double d = doubles[i];
            System.out.println(d + " -> " + (int) d + " " + (long) d + " " + (float) d + " " + (short) d
                    + " " + (byte) d + " " + (int) (char) d);
        }
        for (int i = 0; i < floats.length; i++) {
            float f = floats[i];
            System.out.println(f + " -> " + (int) f + " " + (long) f + " " + (double) f);
        }
        long big = 9007199254740993L;
        int odd = 16777217;
        System.out.println((double) big + " " + (float) big + " " + (float) odd + " " + (double) odd);
        System.out.println((int) 1e30 + " " + (long) 1e30 + " " + (long) -1e30f + " " + (int) NAN);
        // Mixed operands promote to the wider type.
        int k = 7;
        long l = 3L;
        float f = 0.5f;
        double d = 0.25;
        System.out.println(k / 2 + " " + k / 2.0f + " " + k / 2.0 + " " + l * f + " " + f * d + " " + k % 2.5);
        System.out.println(-f + " " + -d + " " + +k + " " + -(double) k);
    }
}
