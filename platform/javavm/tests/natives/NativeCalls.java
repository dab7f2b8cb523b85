// Native methods bound in every way the VM supports: JNI short, decorated and long names, stub style.
public class NativeCalls {
    static {
        System.loadLibrary("javavm_natives");
    }

    static native int add(int a, int b);                 // JNI, exported as _Java_NativeCalls_add@16

    static native long twice(long v);                     // stub style

    static native String label();                         // stub style, makeJavaString

    native String greet(String who);                      // JNI, exported as Java_NativeCalls_greet@12

    static native int bump(byte[] values);                // JNI, plain short name

    static native void fail(String message);              // JNI, ThrowNew

    static synchronized native double half(double v);     // JNI, synchronized, x87 result

    static native boolean flag();                         // JNI, answers 0x100

    static native Object keep(Object o);                  // JNI, global reference

    static native int over(int v);                        // JNI long name
    static native int over(String v);                     // JNI long name

    static native void missing();

    static native String callBack(NativeCalls o);         // JNI, calls Java methods back

    static String noted = "none";

    int plus(int a, long b, float c, double d, byte e, char f, short g, boolean h) {
        return (int) (a + b + c + d + e + f + g + (h ? 100 : 0));
    }

    String name() {
        return "base";
    }

    long wide(long v) {
        return v * 3;
    }

    boolean big(int v) {
        return v > 10;
    }

    static double scale(double x, int n) {
        return x * n;
    }

    static float third(float x) {
        return x / 3;
    }

    static void note(String s) {
        noted = s;
    }

    void fails() {
        throw new IllegalStateException("from Java");
    }

    static class Sub extends NativeCalls {
        String name() {
            return "sub";
        }
    }

    static class Lazy {
        static {
            System.out.println("Lazy initialised");
        }

        static int value() {
            return 77;
        }
    }

    int field = 5;

    public static void main(String[] args) {
        System.out.println(add(40, 2) + " " + twice(-3000000000L) + " " + label());
        System.out.println(new NativeCalls().greet("vm"));
        byte[] bytes = {1, 2, 127};
        System.out.println(bump(bytes) + " " + bytes[0] + " " + bytes[1] + " " + bytes[2]);
        try {
            fail("from native");
        } catch (IllegalArgumentException e) {
            System.out.println("caught " + e.getClass().getName() + " " + e.getMessage());
        }
        System.out.println(Double.doubleToLongBits(half(5.0)) == Double.doubleToLongBits(2.5));
        System.out.println(flag());
        Object o = new Object();
        System.out.println(keep(o) == o);
        System.out.println(over(3) + " " + over("abcd"));
        System.out.println("before callBack");
        System.out.println(callBack(new Sub()) + " " + noted);
        try {
            missing();
        } catch (UnsatisfiedLinkError e) {
            System.out.println("caught " + e.getClass().getName() + " " + e.getMessage());
        }
    }
}
