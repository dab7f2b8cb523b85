// Methods whose analysis the JIT tests dump: branches, loops, handlers, switches, calls.
public class Analysis {
    static long total;
    int count;

    static int ifElse(int x) {
        int r;
        if (x > 0) {
            r = x * 3;
        } else {
            r = -x;
        }
        return r + 1;
    }

    static int tryFinally(int x) {
        try {
            x = AppHelper.work(x);
        } finally {
            AppHelper.done();
        }
        return x;
    }

    static int catchLocal(int[] a, int n) {
        int hot = 0;
        int cold = 0;
        int i = 0;
        for (i = 0; i < n; i++) {
            hot += a[i];
        }
        try {
            hot = a[n];
        } catch (RuntimeException e) {
            cold = hot + i;
        } finally {
            n = 0;
        }
        return hot + cold + n;
    }

    int sync(Object lock) {
        synchronized (lock) {
            count++;
        }
        return count;
    }

    static int dense(int k) {
        switch (k) {
            case 1: return 10;
            case 2: return 20;
            case 3: return 30;
            default: return 0;
        }
    }

    static int sparse(int k) {
        switch (k) {
            case 10: k = 1; break;
            case 1000: k = 2; break;
            default: k = 3;
        }
        return k;
    }

    static int calls(int k) {
        return Math.abs(k) + AppHelper.work(k);
    }

    static long fields(Analysis a) {
        total += a.count;
        a.count = 0;
        return total + 5000000000L;
    }

    static double doubles(double d, float f, Object o, long l) {
        String s = "text";
        return d * f + s.length() + l + (o == null ? 0 : 1);
    }

    static int ternary(boolean b, int x) {
        return x + (b ? 1 : 2);
    }
}

class AppHelper {
    static int work(int x) { return x + 1; }
    static void done() { }
}
