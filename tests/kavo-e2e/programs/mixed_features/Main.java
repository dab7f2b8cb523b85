// A mix of features in one program: class initialisation order, interface constants, checked
// exceptions, finally overriding, narrowing compound assignments, conversions, labelled jumps
// through finally, collections of the class library and floating-point texts.
import java.util.Vector;
import java.util.Hashtable;
import java.util.Enumeration;

public class Main {
    static int order = 0;
    static final int A = next("A");
    static int next(String s) { System.out.println("init " + s + " " + order); return ++order; }
    static { System.out.println("static block " + A); }

    interface Konst { int K = 5; String S = "s" + K; }

    static class MyEx extends Exception {
        int code;
        MyEx(String m, int code) { super(m); this.code = code; }
    }

    static int finallyWins() {
        int i = 0;
        try { i = 1; return i; } finally { i = 2; System.out.println("finally " + i); }
    }

    static void thrower(int n) throws MyEx {
        if (n > 2) throw new MyEx("too big " + n, n);
    }

    public static void main(String[] args) throws Exception {
        byte b = 10; b += 300; System.out.println(b);
        short sh = (short) 70000; System.out.println(sh);
        char c = 'a'; c += 2; System.out.println(c + 1); System.out.println("" + c + 1);
        System.out.println(Long.MIN_VALUE / -1 + " " + Integer.MIN_VALUE % -1);
        System.out.println((int) Float.NaN + " " + (long) 1e30 + " " + (int) -1e30f);
        String n = null; System.out.println("x" + n + 'c' + 1.5f + 2L + true);
        int[][] grid = new int[3][];
        for (int i = 0; i < 3; i++) { grid[i] = new int[i + 1]; grid[i][i] = i * i; }
        int[] copy = (int[]) grid[2].clone(); copy[0] = 9;
        System.out.println(grid[2][0] + " " + copy[0] + " " + (grid instanceof Object[]) + " " + grid.length);
        outer:
        for (int i = 0; i < 5; i++) {
            for (int j = 0; j < 5; j++) {
                try {
                    if (j == 2) continue outer;
                    if (i == 3) break outer;
                    System.out.print(i + "" + j + " ");
                } finally {
                    if (j == 2) System.out.print("f ");
                }
            }
        }
        System.out.println();
        System.out.println(finallyWins());
        for (int k = 0; k < 5; k++) {
            try { thrower(k); System.out.print("ok" + k + " "); }
            catch (MyEx e) { System.out.print(e.getMessage() + ":" + e.code + " "); }
        }
        System.out.println();
        Vector v = new Vector();
        for (int k = 0; k < 4; k++) v.addElement(new Integer(k * k));
        Hashtable h = new Hashtable();
        for (Enumeration e = v.elements(); e.hasMoreElements();) {
            Integer x = (Integer) e.nextElement();
            h.put(x, "v" + x);
        }
        System.out.println(v + " " + h.get(new Integer(9)) + " " + Konst.S + " " + Konst.K);
        long acc = 1; double d = 1; float f = 1;
        for (int k = 1; k < 30; k++) { acc = acc * 31 + k; d = d * 1.1 + k; f = f / 3 + k; }
        System.out.println(acc + " " + d + " " + f + " " + (acc >>> 7) + " " + (acc >> 70) + " " + (-17 >> 2) + " " + (-17 >>> 28));
        System.out.println(0.1 + 0.2 + " " + 1.0f / 3 + " " + 100.0 / 3 + " " + 1e-5 + " " + 1e7 + " " + Double.MIN_VALUE);
        Object o = "str";
        switch (o.hashCode() % 4) { case 0: System.out.println("zero"); case 1: System.out.println("one"); break; default: System.out.println("dflt " + o.hashCode() % 4); }
        StringBuffer sb = new StringBuffer();
        synchronized (sb) { sb.append('x').append(3).append(2.5); }
        System.out.println(sb);
        int x = 5; x = x++ + ++x; System.out.println(x);
        int[] arr = {1, 2, 3}; int idx = 0; arr[idx++] += 10; System.out.println(arr[0] + " " + idx);
        boolean t = true, fl = false; System.out.println((t ^ fl) + " " + (t & fl) + " " + (!t | fl));
        System.out.println(3 > 2 ? "yes" : "no");
        char[] chars = {'h', 'i'}; System.out.println(chars); System.out.println(new String(chars) + chars.length);
    }
}
