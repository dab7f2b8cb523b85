// Methods whose compiled code the run-time test writes by hand (their Java bodies only name the
// constants that code uses), and the methods, classes and natives that code reaches.
public class RuntimeTarget {
    static String log = "";
    int field = 5;

    static long twice(long v) {
        return v * 2;
    }

    static double half(double v) {
        return v / 2;
    }

    static float third(float v) {
        return v / 3;
    }

    int plus(int a) {
        return field + a;
    }

    static native int absent();

    interface Shape {
        int area();
    }

    static class Square implements Shape {
        public int area() {
            return 4;
        }
    }

    static class Circle implements Shape {
        public int area() {
            return 3;
        }
    }

    static class Lazy {
        static int value = 42;

        static {
            log = log + "Lazy;";
        }
    }

    static class Later {
        static int value = 7;

        static {
            log = log + "Later;";
        }
    }

    abstract static class Abs {
    }

    // Hand-written code replaces each of these bodies.
    static long callTwice(long v) {
        return twice(v);
    }

    static double callHalf(double v) {
        return half(v);
    }

    static float callThird(float v) {
        return third(v);
    }

    static int callPlus(RuntimeTarget t, int a) {
        return t.plus(a);
    }

    static int callAbsent() {
        return absent();
    }

    static double callSqrt(double v) {
        return Math.sqrt(v);
    }

    static Object newLazy() {
        return new Lazy();
    }

    static Object newAbs() {
        return Abs.class;
    }

    static Object newArray(int n) {
        return new int[n];
    }

    static Object cast(Object o) {
        return (String) o;
    }

    static int isString(Object o) {
        return o instanceof String ? 1 : 0;
    }

    static void store(Object[] a, int i, Object v) {
        a[i] = v;
    }

    static void copy(Object s, int sp, Object d, int dp, int n) {
        System.arraycopy(s, sp, d, dp, n);
    }

    static int area(Shape s) {
        return s.area();
    }

    static int laterValue() {
        return Later.value;
    }

    int fieldAsStatic() {
        return field;
    }

    static long twiceBySite(long v) {
        return twice(v);
    }

    static long twiceByVirtualSite(long v) {
        return twice(v);
    }
}
