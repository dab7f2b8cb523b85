package demo.printing;

import java.io.*;
import java.util.Vector;

public abstract class Fixture extends Object implements Runnable, Cloneable {
    private static final int LIMIT = 10;
    protected int[] counts = {1, 2, 3};
    static {
        LIMIT2 = LIMIT * 2;
    }

    Fixture(int start) throws IOException, InterruptedException {
        super();
        this.start = start;
    }

    abstract void check(String s);

    public synchronized int compute(int a, int b, int c, boolean flag) {
        int x = a - (b - c);
        x = (a - b) - c;
        x = a * (b + c);
        x = a = b = c;
        x += 2;
        x >>>= 1;
        x = flag ? a : b + 1;
        x = (flag ? a : b) + 1;
        x = - -a;
        x = x++ + 1;
        x = (int) x;
        x = new int[5].length;
        x = a << 2 | b & ~c ^ 3;
        boolean y = !flag && (a < b || b >= c) || x != 0;
        y = this instanceof Runnable;
        String s = "text" + 'c' + 1.5f;
        Object o = new Vector(3);
        o = new Fixture.Inner[2][];
        counts[a + 1] = java.lang.Math.max(a, b);
        label: for (int i = 0, j = 1; i < LIMIT; i++, j--) {
            if (i == j) continue label; else break;
        }
        for (;;) break;
        while (x > 0) x--;
        do {
            x++;
        } while (x < 3);
        switch (x) {
            case 1:
                x = 2;
            case 2: {
            }
            default:
                return -1;
        }
        try {
            synchronized (this) {
                throw new RuntimeException();
            }
        } catch (RuntimeException e) {
            s = e.toString();
        } finally {
            x = 0;
        }
        return super.hashCode() + Fixture.this.hashCode();
    }

    interface Inner extends Runnable {
        void run();
    }
}
