// Reads and writes of instance and static fields of every width in a loop.
public class Fields {
    int a, b;
    long c;
    double d;
    static int s;
    static long t;

    void update(int i) {
        a += i;
        b ^= a;
        c += a + b;
        d += 0.5;
        s += b & 7;
        t += s;
    }

    public static void main(String[] args) {
        int n = args.length > 0 ? Integer.parseInt(args[0]) : 20000000;
        Fields f = new Fields();
        for (int i = 0; i < n; i++) f.update(i);
        System.out.println("fields " + f.a + " " + f.b + " " + f.c + " " + (long) f.d + " " + s + " " + t);
    }
}
