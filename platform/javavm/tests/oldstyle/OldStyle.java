// Java 1.1 source compiled to version 45.3 class files, whose finally blocks are subroutines (jsr/ret).
public class OldStyle {
    static StringBuffer trace = new StringBuffer();

    static int pick(int x) {
        try {
            if (x > 0)
                return x;
            if (x == 0)
                throw new IllegalArgumentException("zero");
            return -x;
        } finally {
            trace.append("f").append(x).append(' ');
        }
    }

    static int loop() {
        int n = 0;
        for (int i = 0; i < 6; i++) {
            try {
                try {
                    if (i == 1)
                        continue;
                    if (i == 4)
                        break;
                    n += i;
                } finally {
                    n += 100;
                }
            } finally {
                n += 1000;
            }
        }
        return n;
    }

    static synchronized String locked(Object o) {
        synchronized (o) {
            try {
                return String.valueOf(o);
            } finally {
                trace.append("unlocked ");
            }
        }
    }

    public static void main(String[] args) {
        System.out.println(pick(3) + pick(-4));
        try {
            pick(0);
        } catch (IllegalArgumentException e) {
            System.out.println("caught " + e.getMessage());
        }
        System.out.println(loop() + " " + locked("x"));
        System.out.println(trace.toString());
        long[] values = new long[3];
        long v = values[1] = 5L;
        values[2] += v;
        long w = values[2]++;
        System.out.println(values[1] + values[2] + w);
    }
}
