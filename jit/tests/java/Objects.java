// Methods of fields, arrays, object creation, type tests and calls for the object-model
// generators.
public class Objects {
    static int count;
    static long total;
    static double ratio;
    int value;
    long wide;
    byte small;
    Objects next;

    interface Shape {
        int area();
    }

    static int readStatic() {
        return count;
    }

    static long readStaticLong() {
        return total;
    }

    static void writeStatic(int v, long w, double r) {
        count = v;
        total = w;
        ratio = r;
    }

    int readField() {
        return value + next.value;
    }

    void writeFields(int v, long w, byte b) {
        value = v;
        wide = w;
        small = b;
    }

    static int sumInts(int[] a) {
        int s = 0;
        for (int i = 0; i < a.length; i++) s += a[i];
        return s;
    }

    static int mixed(byte[] b, char[] c, short[] s, long[] l, int i) {
        return b[i] + c[i] + s[i] + (int) l[i] + b[3];
    }

    static void fill(byte[] b, char[] c, short[] s, long[] l, int[] a, int i, int v) {
        b[i] = (byte) v;
        c[i] = (char) v;
        s[i] = (short) v;
        l[i] = v;
        a[2] = 7;
        a[i] = v;
    }

    static void storeObjects(Object[] a, Object o) {
        a[0] = o;
    }

    static double sumDoubles(double[] d) {
        double s = 0;
        for (int i = 0; i < d.length; i++) s += d[i];
        return s;
    }

    static Object make(int n) {
        int[][] grid = new int[n][n + 1];
        Shape[] shapes = new Shape[n];
        return new Objects() == null ? grid : (Object) shapes;
    }

    static Shape cast(Object o) {
        return o instanceof Shape ? (Shape) o : null;
    }

    static String castResolved(Object o, int n) {
        Object[] names = new String[n];
        return o instanceof String ? (String) o : (String) names[0];
    }

    static long callStatic(long v) {
        return twice(v) + twice(v + 1);
    }

    static long twice(long v) {
        return 2 * v;
    }

    int callVirtual(Objects o) {
        return o.readField() + hashCode() + o.helper(3);
    }

    private int helper(int x) {
        return x + value;
    }

    static int callInterface(Shape s, int k) {
        return s.area() * k + s.area();
    }

    static double callDouble(double x) {
        return Math.sqrt(x) + ratio;
    }

    static String concat(String a, int b) {
        return a + b;
    }

    static long absolutes(int i, long l, float f, double d) {
        return Math.abs(i) + Math.abs(l) + (long) Math.abs(f) + (long) Math.abs(d) + Math.abs(-5);
    }

    static double library(double x, double y) {
        return Math.sin(x) + Math.cos(x) + Math.tan(x) + Math.asin(x) + Math.acos(x) + Math.atan(x)
                + Math.exp(x) + Math.log(x) + Math.sqrt(x) + Math.ceil(x) + Math.floor(x)
                + Math.atan2(x, y) + Math.pow(x, y);
    }

    static int copy(int[] a, int by) {
        System.arraycopy(a, 0, a, by, a.length - by);
        return Math.max(a[0], by);
    }
}
