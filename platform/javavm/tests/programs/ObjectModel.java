// Objects, interfaces, arrays, fields, strings, exceptions and calls run by compiled methods.
// hot: area(LObjectModel$Shape;)I
// hot: sumInts([I)I
// hot: fill([B[C[S[J[F[D[Z[II)V
// hot: readFields(LObjectModel$Fields;)J
// hot: writeFields(LObjectModel$Fields;I)V
// hot: staticSum()J
// hot: wide(IIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIII)I
// hot: depth(I)I
// hot: concat(Ljava/lang/String;I)Ljava/lang/String;
// hot: at([II)I
// hot: copy([III)V
// hot: make(I)Ljava/lang/Object;
// hot: kind(Ljava/lang/Object;)I
public class ObjectModel {
    interface Shape {
        int area();
    }

    static class Square implements Shape {
        int s;

        Square(int s) {
            this.s = s;
        }

        public int area() {
            return s * s;
        }
    }

    static class Rect implements Shape, Comparable<Rect> {
        int w, h;

        Rect(int w, int h) {
            this.w = w;
            this.h = h;
        }

        public int area() {
            return w * h;
        }

        public int compareTo(Rect o) {
            return area() - o.area();
        }
    }

    static class Fields {
        int f0;
        int f1;
        int f2;
        int f3;
        int f4;
        int f5;
        int f6;
        int f7;
        int f8;
        int f9;
        int f10;
        int f11;
        int f12;
        int f13;
        int f14;
        int f15;
        int f16;
        int f17;
        int f18;
        int f19;
        int f20;
        int f21;
        int f22;
        int f23;
        int f24;
        int f25;
        int f26;
        int f27;
        int f28;
        int f29;
        int f30;
        int f31;
        int f32;
        int f33;
        int f34;
        int f35;
        int f36;
        int f37;
        int f38;
        int f39;
        byte b;
        char c;
        short s;
        long l;
        float f;
        double d;
        boolean z;
        Object o;
    }

    static int si;
    static long sl = 1L << 40;
    static float sf = 1.5f;
    static double sd = -2.25;
    static byte sb = -7;
    static char sc = 'q';
    static short ss = -300;
    static boolean sz = true;
    static String sname = "static";

    static class Later {
        static int value;

        static {
            System.out.println("Later initialised");
            value = 11;
        }
    }

    static class Never {
        static {
            System.out.println("Never initialised");
        }
    }

    private int secret() {
        return 1;
    }

    static int callSecret(ObjectModel o) {
        return o.secret();
    }

    static int area(Shape s) {
        return s.area();
    }

    static int sumInts(int[] a) {
        int s = 0;
        for (int i = 0; i < a.length; i++) s += a[i];
        return s;
    }

    static void fill(byte[] b, char[] c, short[] s, long[] l, float[] f, double[] d, boolean[] z, int[] i, int v) {
        for (int k = 0; k < b.length; k++) {
            b[k] = (byte) (v + k);
            c[k] = (char) (v + k);
            s[k] = (short) (v * k);
            l[k] = (long) v << k;
            f[k] = v / (k + 1f);
            d[k] = v / (k + 1.0);
            z[k] = (v + k) % 2 == 0;
            i[k] = v - k;
        }
    }

    static long readFields(Fields x) {
        return x.f0 + x.f39 + x.b + x.c + x.s + x.l + (long) x.f + (long) x.d + (x.z ? 1 : 0) + (x.o == null ? 0 : 1);
    }

    static void writeFields(Fields x, int v) {
        x.f0 = v;
        x.f39 = v * 2;
        x.b = (byte) v;
        x.c = (char) (v + 60);
        x.s = (short) -v;
        x.l = (long) v * 1000000007L;
        x.f = v / 4f;
        x.d = v / 8.0;
        x.z = v > 3;
        x.o = v > 5 ? x : null;
    }

    static long staticSum() {
        return si + sl + (long) sf + (long) sd + sb + sc + ss + (sz ? 1 : 0) + sname.length();
    }

    static int wide(int a0, int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8, int a9, int a10, int a11, int a12, int a13, int a14, int a15, int a16, int a17, int a18, int a19, int a20, int a21, int a22, int a23, int a24, int a25, int a26, int a27, int a28, int a29, int a30, int a31, int a32, int a33, int a34, int a35, int a36, int a37, int a38, int a39, int a40, int a41, int a42, int a43, int a44, int a45, int a46, int a47, int a48, int a49, int a50, int a51, int a52, int a53, int a54, int a55, int a56, int a57, int a58, int a59, int a60, int a61, int a62, int a63, int a64, int a65, int a66, int a67, int a68, int a69, int a70, int a71, int a72, int a73, int a74, int a75, int a76, int a77, int a78, int a79, int a80, int a81, int a82, int a83, int a84, int a85, int a86, int a87, int a88, int a89, int a90, int a91, int a92, int a93, int a94, int a95, int a96, int a97, int a98, int a99, int a100, int a101, int a102, int a103, int a104, int a105, int a106, int a107, int a108, int a109, int a110, int a111, int a112, int a113, int a114, int a115, int a116, int a117, int a118, int a119, int a120, int a121, int a122, int a123, int a124, int a125, int a126, int a127, int a128, int a129, int a130, int a131, int a132, int a133, int a134, int a135, int a136, int a137, int a138, int a139, int a140, int a141, int a142, int a143, int a144, int a145, int a146, int a147, int a148, int a149, int a150, int a151, int a152, int a153, int a154, int a155, int a156, int a157, int a158, int a159, int a160, int a161, int a162, int a163, int a164, int a165, int a166, int a167, int a168, int a169, int a170, int a171, int a172, int a173, int a174, int a175, int a176, int a177, int a178, int a179, int a180, int a181, int a182, int a183, int a184, int a185, int a186, int a187, int a188, int a189, int a190, int a191, int a192, int a193, int a194, int a195, int a196, int a197, int a198, int a199, int a200, int a201, int a202, int a203, int a204, int a205, int a206, int a207, int a208, int a209, int a210, int a211, int a212, int a213, int a214, int a215, int a216, int a217, int a218, int a219, int a220, int a221, int a222, int a223, int a224, int a225, int a226, int a227, int a228, int a229, int a230, int a231, int a232, int a233, int a234, int a235, int a236, int a237, int a238, int a239, int a240, int a241, int a242, int a243, int a244, int a245, int a246, int a247, int a248, int a249, int a250, int a251, int a252, int a253, int a254) {
        return a0 * 1 + a1 * 2 + a2 * 3 + a3 * 4 + a4 * 5 + a5 * 6 + a6 * 7 + a7 * 1 + a8 * 2 + a9 * 3 + a10 * 4 + a11 * 5 + a12 * 6 + a13 * 7 + a14 * 1 + a15 * 2 + a16 * 3 + a17 * 4 + a18 * 5 + a19 * 6 + a20 * 7 + a21 * 1 + a22 * 2 + a23 * 3 + a24 * 4 + a25 * 5 + a26 * 6 + a27 * 7 + a28 * 1 + a29 * 2 + a30 * 3 + a31 * 4 + a32 * 5 + a33 * 6 + a34 * 7 + a35 * 1 + a36 * 2 + a37 * 3 + a38 * 4 + a39 * 5 + a40 * 6 + a41 * 7 + a42 * 1 + a43 * 2 + a44 * 3 + a45 * 4 + a46 * 5 + a47 * 6 + a48 * 7 + a49 * 1 + a50 * 2 + a51 * 3 + a52 * 4 + a53 * 5 + a54 * 6 + a55 * 7 + a56 * 1 + a57 * 2 + a58 * 3 + a59 * 4 + a60 * 5 + a61 * 6 + a62 * 7 + a63 * 1 + a64 * 2 + a65 * 3 + a66 * 4 + a67 * 5 + a68 * 6 + a69 * 7 + a70 * 1 + a71 * 2 + a72 * 3 + a73 * 4 + a74 * 5 + a75 * 6 + a76 * 7 + a77 * 1 + a78 * 2 + a79 * 3 + a80 * 4 + a81 * 5 + a82 * 6 + a83 * 7 + a84 * 1 + a85 * 2 + a86 * 3 + a87 * 4 + a88 * 5 + a89 * 6 + a90 * 7 + a91 * 1 + a92 * 2 + a93 * 3 + a94 * 4 + a95 * 5 + a96 * 6 + a97 * 7 + a98 * 1 + a99 * 2 + a100 * 3 + a101 * 4 + a102 * 5 + a103 * 6 + a104 * 7 + a105 * 1 + a106 * 2 + a107 * 3 + a108 * 4 + a109 * 5 + a110 * 6 + a111 * 7 + a112 * 1 + a113 * 2 + a114 * 3 + a115 * 4 + a116 * 5 + a117 * 6 + a118 * 7 + a119 * 1 + a120 * 2 + a121 * 3 + a122 * 4 + a123 * 5 + a124 * 6 + a125 * 7 + a126 * 1 + a127 * 2 + a128 * 3 + a129 * 4 + a130 * 5 + a131 * 6 + a132 * 7 + a133 * 1 + a134 * 2 + a135 * 3 + a136 * 4 + a137 * 5 + a138 * 6 + a139 * 7 + a140 * 1 + a141 * 2 + a142 * 3 + a143 * 4 + a144 * 5 + a145 * 6 + a146 * 7 + a147 * 1 + a148 * 2 + a149 * 3 + a150 * 4 + a151 * 5 + a152 * 6 + a153 * 7 + a154 * 1 + a155 * 2 + a156 * 3 + a157 * 4 + a158 * 5 + a159 * 6 + a160 * 7 + a161 * 1 + a162 * 2 + a163 * 3 + a164 * 4 + a165 * 5 + a166 * 6 + a167 * 7 + a168 * 1 + a169 * 2 + a170 * 3 + a171 * 4 + a172 * 5 + a173 * 6 + a174 * 7 + a175 * 1 + a176 * 2 + a177 * 3 + a178 * 4 + a179 * 5 + a180 * 6 + a181 * 7 + a182 * 1 + a183 * 2 + a184 * 3 + a185 * 4 + a186 * 5 + a187 * 6 + a188 * 7 + a189 * 1 + a190 * 2 + a191 * 3 + a192 * 4 + a193 * 5 + a194 * 6 + a195 * 7 + a196 * 1 + a197 * 2 + a198 * 3 + a199 * 4 + a200 * 5 + a201 * 6 + a202 * 7 + a203 * 1 + a204 * 2 + a205 * 3 + a206 * 4 + a207 * 5 + a208 * 6 + a209 * 7 + a210 * 1 + a211 * 2 + a212 * 3 + a213 * 4 + a214 * 5 + a215 * 6 + a216 * 7 + a217 * 1 + a218 * 2 + a219 * 3 + a220 * 4 + a221 * 5 + a222 * 6 + a223 * 7 + a224 * 1 + a225 * 2 + a226 * 3 + a227 * 4 + a228 * 5 + a229 * 6 + a230 * 7 + a231 * 1 + a232 * 2 + a233 * 3 + a234 * 4 + a235 * 5 + a236 * 6 + a237 * 7 + a238 * 1 + a239 * 2 + a240 * 3 + a241 * 4 + a242 * 5 + a243 * 6 + a244 * 7 + a245 * 1 + a246 * 2 + a247 * 3 + a248 * 4 + a249 * 5 + a250 * 6 + a251 * 7 + a252 * 1 + a253 * 2 + a254 * 3;
    }

    static int depth(int n) {
        return n == 0 ? 0 : 1 + depth(n - 1);
    }

    static String concat(String a, int b) {
        return a + b;
    }

    static int at(int[] a, int i) {
        return a[i];
    }

    static void copy(int[] a, int from, int to) {
        System.arraycopy(a, from, a, to, 4);
    }

    static Object make(int n) {
        if (n == 0) return new int[n - 1];
        if (n == 1) return new String[n][n + 1];
        return new StringBuilder("x").append(n);
    }

    static int kind(Object o) {
        if (o instanceof Shape) return ((Shape) o).area();
        if (o instanceof int[]) return ((int[]) o).length;
        if (o instanceof Object[]) return -((Object[]) o).length;
        return o.hashCode() == o.hashCode() ? 7 : 8;
    }

    static int counter;

    static synchronized void bump() {
        counter++;
    }

    public static void main(String[] args) throws Exception {
        Shape[] shapes = {new Square(3), new Rect(2, 5), new Square(4), new Rect(1, 1)};
        int total = 0;
        for (int round = 0; round < 50; round++)
            for (Shape s : shapes) total += area(s);
        System.out.println("areas " + total);

        int[] ints = new int[100];
        for (int i = 0; i < ints.length; i++) ints[i] = i * 3 - 50;
        long sum = 0;
        for (int r = 0; r < 20; r++) sum += sumInts(ints);
        System.out.println("ints " + sum);

        byte[] b = new byte[6];
        char[] c = new char[6];
        short[] s = new short[6];
        long[] l = new long[6];
        float[] f = new float[6];
        double[] d = new double[6];
        boolean[] z = new boolean[6];
        int[] i6 = new int[6];
        for (int r = 0; r < 3; r++) fill(b, c, s, l, f, d, z, i6, 125 + r);
        StringBuilder sb = new StringBuilder();
        for (int k = 0; k < 6; k++)
            sb.append(b[k]).append(' ').append((int) c[k]).append(' ').append(s[k]).append(' ').append(l[k]).append(' ')
              .append(Float.floatToIntBits(f[k])).append(' ').append(Double.doubleToLongBits(d[k])).append(' ').append(z[k]).append(' ').append(i6[k]).append('\n');
        System.out.print(sb);

        Fields x = new Fields();
        long fsum = 0;
        for (int v = 0; v < 8; v++) {
            writeFields(x, v);
            fsum += readFields(x);
        }
        System.out.println("fields " + fsum);
        si = 5;
        System.out.println("statics " + staticSum() + " " + staticSum());

        int w = 0;
        for (int r = 0; r < 3; r++) w += wide(-100, -99, -98, -97, -96, -95, -94, -93, -92, -91, -90, -89, -88, -87, -86, -85, -84, -83, -82, -81, -80, -79, -78, -77, -76, -75, -74, -73, -72, -71, -70, -69, -68, -67, -66, -65, -64, -63, -62, -61, -60, -59, -58, -57, -56, -55, -54, -53, -52, -51, -50, -49, -48, -47, -46, -45, -44, -43, -42, -41, -40, -39, -38, -37, -36, -35, -34, -33, -32, -31, -30, -29, -28, -27, -26, -25, -24, -23, -22, -21, -20, -19, -18, -17, -16, -15, -14, -13, -12, -11, -10, -9, -8, -7, -6, -5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95, 96, 97, 98, 99, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 142, 143, 144, 145, 146, 147, 148, 149, 150, 151, 152, 153, 154);
        System.out.println("wide " + w);
        System.out.println("depth " + depth(5000) + " " + depth(10));
        String t = "";
        for (int r = 0; r < 5; r++) t = concat(t, r);
        System.out.println("concat " + t);

        for (int idx : new int[] {0, 5, 6, -1, Integer.MIN_VALUE}) {
            try {
                System.out.println("at " + at(i6, idx));
            } catch (ArrayIndexOutOfBoundsException e) {
                System.out.println("at " + idx + " " + e.getClass().getName());
            }
        }
        int[] seq = {0, 1, 2, 3, 4, 5, 6, 7};
        copy(seq, 0, 2);
        copy(seq, 3, 1);
        StringBuilder q = new StringBuilder();
        for (int v : seq) q.append(v);
        System.out.println("copy " + q);
        for (int[] bad : new int[][] {{0, 6}, {Integer.MAX_VALUE, 0}, {-1, 0}}) {
            try {
                copy(seq, bad[0], bad[1]);
                System.out.println("copied");
            } catch (ArrayIndexOutOfBoundsException e) {
                System.out.println("copy " + e.getClass().getName());
            }
        }
        for (int n = 0; n < 3; n++) {
            try {
                Object o = make(n);
                System.out.println("make " + n + " " + kind(o) + " " + o.getClass().getName());
            } catch (NegativeArraySizeException e) {
                System.out.println("make " + n + " " + e.getClass().getName());
            }
        }
        System.out.println("kind " + kind(new Rect(3, 3)) + " " + kind(new int[4]) + " " + kind(new Object[2]) + " " + kind("s"));
        try {
            System.out.println(callSecret(new ObjectModel()) + callSecret(null));
        } catch (NullPointerException e) {
            System.out.println("secret " + e.getClass().getName());
        }
        Object never = null;
        if (args.length > 5) never = new Never();
        System.out.println("before Later " + (never == null));
        System.out.println("later " + Later.value + " " + Later.value);
        try {
            Object o = "text";
            Shape bad = (Shape) o;
            System.out.println(bad.area());
        } catch (ClassCastException e) {
            System.out.println("cast " + e.getClass().getName());
        }
        Thread[] threads = new Thread[3];
        for (int k = 0; k < threads.length; k++) {
            threads[k] = new Thread() {
                public void run() {
                    for (int r = 0; r < 2000; r++) bump();
                }
            };
            threads[k].start();
        }
        for (Thread th : threads) th.join();
        System.out.println("counter " + counter);
        System.out.println("abs " + Math.abs(-2147483648) + " " + Math.abs(-0.0) + " " + Math.abs(-5L));
    }
}
