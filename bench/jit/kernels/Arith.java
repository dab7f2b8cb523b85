// Integer, long and double arithmetic with a switch and a conditional in one hot loop.
public class Arith {
    static long mix(int n) {
        int a = 1, b = 2;
        long l = 3;
        double d = 0.25;
        for (int i = 0; i < n; i++) {
            a = a * 31 + (b >>> 3);
            b ^= a << 5;
            l += (long) a * b;
            switch (i & 3) {
                case 0: d += a & 15; break;
                case 1: d *= 0.5; break;
                case 2: l ^= l >>> 7; break;
                default: b += i % 7;
            }
            if (d > 1e6) d = d / 3;
        }
        return l + a + b + (long) d;
    }

    public static void main(String[] args) {
        int n = args.length > 0 ? Integer.parseInt(args[0]) : 30000000;
        System.out.println("arith " + mix(n));
    }
}
