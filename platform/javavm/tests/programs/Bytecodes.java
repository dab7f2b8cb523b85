// Instructions javac seldom emits: wide locals and increments, dup2 forms, sparse switches.
public class Bytecodes {
    long field;
    static double sfield;

    static int wide(int seed) {
        int a0 = seed, a1 = a0 + 1, a2 = a1 + 1, a3 = a2 + 1, a4 = a3 + 1, a5 = a4 + 1, a6 = a5 + 1, a7 = a6 + 1;
        long[] pad = new long[1];
        long b0 = a7, b1 = b0 * 2, b2 = b1 * 2, b3 = b2 * 2, b4 = b3 * 2, b5 = b4 * 2, b6 = b5 * 2, b7 = b6 * 2;
        double c0 = b7, c1 = c0 / 2, c2 = c1 / 2, c3 = c2 / 2, c4 = c3 / 2, c5 = c4 / 2, c6 = c5 / 2, c7 = c6 / 2;
        long d00 = 1, d01 = 2, d02 = 3, d03 = 4, d04 = 5, d05 = 6, d06 = 7, d07 = 8, d08 = 9, d09 = 10;
        long d10 = 1, d11 = 2, d12 = 3, d13 = 4, d14 = 5, d15 = 6, d16 = 7, d17 = 8, d18 = 9, d19 = 10;
        long d20 = 1, d21 = 2, d22 = 3, d23 = 4, d24 = 5, d25 = 6, d26 = 7, d27 = 8, d28 = 9, d29 = 10;
        long d30 = 1, d31 = 2, d32 = 3, d33 = 4, d34 = 5, d35 = 6, d36 = 7, d37 = 8, d38 = 9, d39 = 10;
        long d40 = 1, d41 = 2, d42 = 3, d43 = 4, d44 = 5, d45 = 6, d46 = 7, d47 = 8, d48 = 9, d49 = 10;
        double e00 = 1, e01 = 2, e02 = 3, e03 = 4, e04 = 5, e05 = 6, e06 = 7, e07 = 8, e08 = 9, e09 = 10;
        double e10 = 1, e11 = 2, e12 = 3, e13 = 4, e14 = 5, e15 = 6, e16 = 7, e17 = 8, e18 = 9, e19 = 10;
        double e20 = 1, e21 = 2, e22 = 3, e23 = 4, e24 = 5, e25 = 6, e26 = 7, e27 = 8, e28 = 9, e29 = 10;
        double e30 = 1, e31 = 2, e32 = 3, e33 = 4, e34 = 5, e35 = 6, e36 = 7, e37 = 8, e38 = 9, e39 = 10;
        int late = seed;
        late += 1000;
        late -= 3;
        Object ref = "wide";
        long sum = d00 + d09 + d19 + d29 + d39 + d49 + (long) (e00 + e19 + e29 + e39) + pad.length;
        return late + (int) sum + a7 + (int) b7 + (int) c7 + ref.hashCode() % 7;
    }

    static String sparse(int k) {
        switch (k) {
        case -1000000: return "min";
        case -5: return "minus five";
        case 7: return "seven";
        case 100000: return "big";
        default: return "other";
        }
    }

    static int dense(int k) {
        switch (k) {
        case -2: return 20;
        case -1: return 10;
        case 0: return 0;
        case 1: return -10;
        case 3: return -30;
        default: return 99;
        }
    }

    public static void main(String[] args) {
        System.out.println(wide(3));
        int[] keys = {-1000000, -5, 7, 100000, 8, Integer.MIN_VALUE};
        for (int i = 0; i < keys.length; i++)
            System.out.println(sparse(keys[i]) + " " + dense(i - 3));
        Bytecodes b = new Bytecodes();
        long x = b.field = 40L;
        long y = b.field++ + ++b.field;
        double z = sfield = 2.5;
        sfield *= z;
        long[] arr = {1, 2};
        long got = arr[1] += arr[0]++;
        double[] darr = {0.5};
        double dgot = darr[0] *= 4;
        System.out.println(x + " " + y + " " + b.field + " " + Double.doubleToLongBits(sfield) + " " + got + " " + arr[0] + " " + Double.doubleToLongBits(dgot));
        int[][][] cube = new int[2][3][4];
        cube[1][2][3] = 9;
        System.out.println(cube[1][2][3] + cube[0].length * 100 + cube[1][1].length * 10);
        char c = 'a';
        c += 1;
        c *= 2;
        short s = 1000;
        s *= 100;
        byte by = 10;
        by <<= 5;
        System.out.println((int) c + " " + s + " " + by);
    }
}
