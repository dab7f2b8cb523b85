// Conditions: ?: and its result types (char, byte, promoted, constant), && and || without
// evaluating the right side, !, comparisons as values, instanceof and reference casts, if with
// constant and computed conditions.
public class Main {
    static final boolean DEBUG = false;
    static final int CHOSEN = true ? 1 : 2;
    static final double PROMOTED = true ? 1 : 2.0;
    static final char CHAR_CONST = false ? 1 : 'a';
    static int calls;

    static boolean touch(boolean result) {
        calls++;
        return result;
    }

    static void show(char c) {
        System.out.println("char " + c);
    }

    static void show(int i) {
        System.out.println("int " + i);
    }

    static void show(double d) {
        System.out.println("double " + d);
    }

    static void show(long l) {
        System.out.println("long " + l);
    }

    static void show(Object o) {
        System.out.println("Object " + o);
    }

    static void show(String s) {
        System.out.println("String " + s);
    }

    public static void main(String[] args) {
        boolean t = args.length == 0;
        boolean f = !t;
        System.out.println(CHOSEN + " " + PROMOTED + " " + CHAR_CONST);
        // The conditional's type decides the overload.
        byte by = 3;
        short sh = 4;
        char ch = 'z';
        long lo = 5L;
        show(t ? 1 : 'a');
        show(f ? 1 : 'a');
        show(t ? 'b' : 0);
        show(t ? 1 : 2.0);
        show(true ? 1 : 2.0);
        show(t ? 70000 : 'a');
        show(t ? by : sh);
        show(t ? 1 : ch);
        show(t ? 1 : lo);
        show(t ? by : 'c');
        show(t ? "s" : null);
        show(t ? null : "s");
        show(t ? (Object) "o" : "s");
        show((Object) "cast");
        byte small = t ? 1 : by;
        char fromConst = t ? 'q' : ch;
        System.out.println(small + " " + fromConst);
        // && and || evaluate the right side only when needed.
        calls = 0;
        boolean r1 = t || touch(true);
        boolean r2 = f && touch(true);
        boolean r3 = f || touch(false);
        boolean r4 = t && touch(true);
        System.out.println(r1 + " " + r2 + " " + r3 + " " + r4 + " " + calls);
        System.out.println((t && !f) + " " + (f || !t) + " " + !(t && f) + " " + (t ^ f) + " " + (t & f) + " " + (t | f));
        int x = 3, y = 4;
        boolean cmp = x < y && y <= 4 || x > 10;
        System.out.println(cmp + " " + (x == 3 ? "three" : "other") + " " + (x != 3 ? 1 : 0));
        System.out.println(!(x < y) + " " + !(x >= y || f) + " " + (x < y == y > x));
        if (x < y && (y = 9) > 0) {
            System.out.println("assigned " + y);
        }
        if (x > y || (x = 20) > 0) {
            System.out.println("or " + x);
        }
        int v;
        if (t && (v = 5) > 0) {
            System.out.println("definitely " + v);
        }
        if (DEBUG) {
            System.out.println("debug");
        } else {
            System.out.println("no debug");
        }
        if (!DEBUG) System.out.println("not debug");
        if (DEBUG) System.out.println("never");
        int nested = x > 5 ? y > 5 ? 1 : 2 : 3;
        System.out.println(nested);
        long mixed = t ? x : lo;
        double mixed2 = f ? 1.5f : x;
        System.out.println(mixed + " " + mixed2);
        // instanceof and reference casts.
        Object s = "text";
        Object n = null;
        Object arr = new int[2];
        System.out.println((s instanceof String) + " " + (s instanceof Object) + " " + (n instanceof String)
                + " " + (arr instanceof int[]) + " " + (arr instanceof Object[]) + " " + (s instanceof Comparable));
        String back = (String) s;
        int[] ints = (int[]) arr;
        System.out.println(back.length() + " " + ints.length + " " + ((String) n == null));
        try {
            Integer wrong = (Integer) s;
            System.out.println(wrong);
        } catch (ClassCastException e) {
            System.out.println("ClassCastException");
        }
        Comparable c = (Comparable) s;
        System.out.println((c == s) + " " + (s == back) + " " + (s != arr));
    }
}
