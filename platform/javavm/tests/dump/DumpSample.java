// A class with handlers, wide arguments, overrides and new virtual methods, for the dump test.
public class DumpSample implements Runnable, Comparable<DumpSample> {
    static int counter;
    long total;

    static {
        counter = 3;
    }

    DumpSample(long start) {
        total = start;
    }

    public void run() {
        total++;
    }

    public int compareTo(DumpSample other) {
        return Long.compare(total, other.total);
    }

    public String toString() {
        return "sample";
    }

    public int hashCode() {
        return (int) total;
    }

    long wide(long a, double b, int c, Object d) {
        try {
            return a + (long) b + c + d.hashCode();
        } catch (NullPointerException e) {
            return -1;
        } finally {
            counter++;
        }
    }

    static int nested(int[] values) {
        int sum = 0;
        for (int v : values) {
            try {
                try {
                    sum += 100 / v;
                } catch (ArithmeticException e) {
                    sum -= 1;
                }
            } catch (RuntimeException e) {
                sum = 0;
            }
        }
        return sum;
    }

    private int hidden() {
        return 1;
    }

    synchronized void locked() {
        counter += hidden();
    }
}
