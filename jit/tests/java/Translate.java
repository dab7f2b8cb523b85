// Methods whose compiled code the translation tests disassemble.
public class Translate {
    static int fiveLocals(int n) {
        int a = 0, b = 0, c = 0, d = 0, e = 0;
        for (int i = 0; i < n; i++) {
            a += i;
            b += a;
            c ^= b;
            for (int j = 0; j < n; j++) {
                d += j;
                a += d;
            }
        }
        e = a + b + c + d;
        return e;
    }

    static int argOnce(int x, int y, int z, int w, int v) {
        return x + 1;
    }

    static int argTwice(int x, int y, int z, int w, int v) {
        int t = x + 1;
        return t * x;
    }

    static int addOne(int a) {
        return a + 1;
    }

    static int divide(int a, int b) {
        return a / b;
    }

    static int quarter(int a) {
        return a / 4;
    }

    static int modFour(int a) {
        return a % 4;
    }

    static int catches(int a) {
        try {
            return 10 / a;
        } catch (ArithmeticException e) {
            return -1;
        }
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
            default: return 0;
        }
    }

    static int sparse(int k) {
        switch (k) {
            case 1: return 10;
            case 100: return 20;
            case 1000: return 30;
            case 10000: return 40;
            case 100000: return 50;
            default: return 0;
        }
    }

    static int chain(int k) {
        switch (k) {
            case 3: return 10;
            case 9: return 20;
            case 27: return 30;
            case 81: return 40;
            default: return 0;
        }
    }

    static long longs(long a, long b) {
        return (a + b) - (a ^ b) + (a < b ? 1 : 0);
    }

    static double doubles(double a, float f) {
        float g = f * 2.0f + 1.0f;
        double d = a / g - a * 3.5;
        return d < a ? d : -d;
    }

    static synchronized int syncStatic(int a) {
        return a * 3;
    }

    synchronized int syncInstance(int a) {
        return a + 7;
    }
}
