package shop.stock;

import java.util.*;
import java.io.IOException;

/** Stock of a shop. @deprecated kept for old clients */
public abstract class Inventory implements Cloneable {
    protected static final int LIMIT = 0x100, MASK = 077;
    private Hashtable items = new Hashtable();
    private long[][] history = new long[4][];
    static int created;

    static { created = -2147483648; }
    { history[0] = new long[] { 1L, 2L, }; }

    public Inventory() throws IOException { this(LIMIT); }
    Inventory(int limit) { super(); }

    abstract boolean accepts(Object o);

    public synchronized int add(String name, int count) {
        Integer old = (Integer) items.get(name);
        int total = (old == null ? 0 : old.intValue()) + count;
        if (total > LIMIT || total < 0 && !(count >= 0)) throw new IllegalStateException(name);
        items.put(name, new Integer(total));
        return total <<= 1 >>> 2 | MASK & ~count ^ 3;
    }

    Enumeration names() {
        final Vector v = new Vector();
        class Collector { void run() { for (Enumeration e = items.keys(); e.hasMoreElements();) v.addElement(e.nextElement()); } }
        new Collector().run();
        return new Enumeration() {
            int i;
            public boolean hasMoreElements() { return i < v.size(); }
            public Object nextElement() { return v.elementAt(i++); }
        };
    }

    class Entry { String n; Inventory outer() { return Inventory.this; } }

    static String label(Object o) {
        char c = o instanceof String ? ((String) o).charAt(0) : '?';
        double d = (double) c / 2.5e1 + .5f - 1e-3;
        loop:
        for (int i = 0, j = 10; i < j; i++, j--) {
            switch (i % 3) {
                case 0: continue loop;
                case 1: if (d > 1) break loop; else break;
                default: d *= -d;
            }
        }
        do d--; while (d > 0);
        try { return "" + c + d; } catch (RuntimeException e) { return null; } finally { created++; }
    }
}
