// Hot loops, switches, a large frame, try/catch/finally and synchronized methods under threads,
// each in a compiled static method.
// hot: loop(I)I
// hot: dense(I)I
// hot: sparse(I)I
// hot: chain(I)I
// hot: big(I)I
// hot: guarded(II)I
// hot: nested(I)I
// hot: count(I)I
public class JitControl {
    static int loop(int n) {
        int a = 0, b = 1, c = 2, d = 3, e = 4;
        for (int i = 0; i < n; i++) {
            a += i * 3;
            b ^= a;
            c = c * 31 + (b & 0xFFFF);
            d -= c >> 3;
            e += d % 11;
        }
        return a + b + c + d + e;
    }

    static int dense(int k) {
        switch (k) {
            case 1: return 10;
            case 2: return 20;
            case 3: return 30;
            case 4: return 40;
            case 5: return 50;
            case 6: return 60;
            case 7: return 70;
            case 8: return 80;
            default: return -1;
        }
    }

    static int sparse(int k) {
        switch (k) {
            case 1: return 1;
            case 100: return 2;
            case 1000: return 3;
            case 10000: return 4;
            case 100000: return 5;
            case -7: return 6;
            default: return 0;
        }
    }

    static int chain(int k) {
        switch (k) {
            case 0: return 5;
            case 1: return 6;
            case 9: return 7;
            case 27: return 8;
            default: return 9;
        }
    }

    static int big(int n) {
        long a0 = 1, a1 = 2, a2 = 3, a3 = 4, a4 = 5, a5 = 6, a6 = 7, a7 = 8, a8 = 9, a9 = 10;
        double d0 = 1.5, d1 = 2.5, d2 = 3.5, d3 = 4.5, d4 = 5.5, d5 = 6.5, d6 = 7.5, d7 = 8.5;
        int r = 0;
        for (int i = 0; i < n; i++) {
            a0 += i; a1 += a0; a2 += a1; a3 += a2; a4 += a3; a5 += a4; a6 += a5; a7 += a6; a8 += a7; a9 += a8;
            d0 += 0.5; d1 += d0; d2 += d1; d3 += d2; d4 += d3; d5 += d4; d6 += d5; d7 += d6;
            r += (int) (a9 % 1000) + (int) d7;
        }
        return r;
    }

    static int guarded(int a, int b) {
        int r = 0;
        try {
            r = a / b;
        } catch (ArithmeticException e) {
            r = -1;
        } finally {
            r += 100;
        }
        return r;
    }

    static int nested(int n) {
        int r = 0;
        for (int i = 0; i < n; i++) {
            try {
                try {
                    r += 10 / (i % 3);
                } finally {
                    r += 1;
                }
            } catch (ArithmeticException e) {
                r += 1000;
            }
        }
        return r;
    }

    static synchronized int count(int n) {
        int r = 0;
        for (int i = 0; i < n; i++) r += i & 7;
        return r;
    }

    public static void main(String[] args) throws Exception {
        for (int round = 0; round < 3; round++) {
            System.out.println(loop(1000) + " " + loop(7));
            String line = "";
            for (int k = -2; k < 12; k++) line = line + dense(k) + ",";
            System.out.println(line);
            int[] keys = {1, 100, 1000, 10000, 100000, -7, 0, 5, 99999};
            line = "";
            for (int i = 0; i < keys.length; i++)
                line = line + sparse(keys[i]) + "," + chain(keys[i] % 30) + ";";
            System.out.println(line);
            System.out.println(big(50));
            System.out.println(guarded(10, 3) + " " + guarded(1, 0));
            System.out.println(nested(10));
        }
        final int[] sums = new int[4];
        Thread[] ts = new Thread[4];
        for (int t = 0; t < 4; t++) {
            final int id = t;
            ts[t] = new Thread() {
                public void run() {
                    int s = 0;
                    for (int i = 0; i < 200; i++) s += count(100 + id);
                    sums[id] = s;
                }
            };
            ts[t].start();
        }
        for (int t = 0; t < 4; t++) ts[t].join();
        System.out.println(sums[0] + " " + sums[1] + " " + sums[2] + " " + sums[3]);
    }
}
