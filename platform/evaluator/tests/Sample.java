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

    static int twice(int k) {
        return k + k;
    }
}
