// Arithmetic functions; the transcendental ones are the C library's, as compiled code calls them.
package java.lang;

public final class Math {
    public static final double E = 2.7182818284590452354;
    public static final double PI = 3.14159265358979323846;

    private Math() {
    }

    public static native double sin(double a);

    public static native double cos(double a);

    public static native double tan(double a);

    public static native double asin(double a);

    public static native double acos(double a);

    public static native double atan(double a);

    public static native double exp(double a);

    public static native double log(double a);

    public static native double sqrt(double a);

    public static native double IEEEremainder(double f1, double f2);

    public static native double ceil(double a);

    public static native double floor(double a);

    public static native double rint(double a);

    public static native double atan2(double y, double x);

    public static native double pow(double a, double b);

    public static int round(float a) {
        if (a != a)
            return 0;
        float f = (float) floor(a);
        int r = (int) f;
        return a - f >= 0.5f && r != Integer.MAX_VALUE ? r + 1 : r;
    }

    public static long round(double a) {
        if (a != a)
            return 0;
        double f = floor(a);
        long r = (long) f;
        return a - f >= 0.5 && r != Long.MAX_VALUE ? r + 1 : r;
    }

    public static int abs(int a) {
        return a < 0 ? -a : a;
    }

    public static long abs(long a) {
        return a < 0 ? -a : a;
    }

    public static float abs(float a) {
        return a <= 0.0f ? 0.0f - a : a;
    }

    public static double abs(double a) {
        return a <= 0.0 ? 0.0 - a : a;
    }

    public static int max(int a, int b) {
        return a >= b ? a : b;
    }

    public static long max(long a, long b) {
        return a >= b ? a : b;
    }

    public static float max(float a, float b) {
        if (a != a)
            return a;
        if (a == 0.0f && b == 0.0f && Float.floatToRawIntBits(a) == Float.floatToRawIntBits(-0.0f))
            return b;
        return a >= b ? a : b;
    }

    public static double max(double a, double b) {
        if (a != a)
            return a;
        if (a == 0.0 && b == 0.0 && Double.doubleToRawLongBits(a) == Double.doubleToRawLongBits(-0.0))
            return b;
        return a >= b ? a : b;
    }

    public static int min(int a, int b) {
        return a <= b ? a : b;
    }

    public static long min(long a, long b) {
        return a <= b ? a : b;
    }

    public static float min(float a, float b) {
        if (a != a)
            return a;
        if (a == 0.0f && b == 0.0f && Float.floatToRawIntBits(b) == Float.floatToRawIntBits(-0.0f))
            return b;
        return a <= b ? a : b;
    }

    public static double min(double a, double b) {
        if (a != a)
            return a;
        if (a == 0.0 && b == 0.0 && Double.doubleToRawLongBits(b) == Double.doubleToRawLongBits(-0.0))
            return b;
        return a <= b ? a : b;
    }
}
