// The debugged source of the evaluation tests: expressions are compiled at its lines.

public class Sample {
    static int counter = 3;
    int field = 7;
    long total;

    int compute(int i, String s, int[] values) {
        long big = i;
        int n = values.length;
        int j = i * 2;
        total = total + j;
        return j + field + values.length + s.length();
    }

    void empty() {
    }

    int sum(int[] values) {
        int total = 0;
        for (int n = 0; n < values.length; n++) {
            total += values[n];
        }
        try {
            return total / values.length;
        } catch (ArithmeticException e) {
            int none = -1;
            return none;
        }
    }

    static int twice(int k) {
        return k + k;
    }
}
