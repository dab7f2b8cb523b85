// Static and instance initialisers: their order, constructors that delegate with this(...),
// blank finals assigned in every constructor, and a class whose initialiser runs on first use.
class Lazy {
    static {
        Main.log = Main.log + "lazy;";
    }
    static int value = 7;
}

public class Main {
    static int counter;
    static String log = "";
    static final int LIMIT;

    static {
        log = log + "s1;";
        counter = 10;
    }

    static int next() {
        counter = counter + 1;
        return counter;
    }

    int a = next();
    final int b;
    String trace = "t";

    {
        trace = trace + "-i1";
        log = log + "i1;";
    }

    static {
        LIMIT = counter * 2;
        log = log + "s2;";
    }

    Main() {
        this(100);
        trace = trace + "-c0";
    }

    Main(int b) {
        this.b = b;
        trace = trace + "-c1";
    }

    int c = next();

    {
        trace = trace + "-i2";
    }

    public static void main(String[] args) {
        System.out.println(log);
        System.out.println(LIMIT);
        Main m = new Main();
        System.out.println(m.a + " " + m.b + " " + m.c + " " + m.trace);
        Main n = new Main(5);
        System.out.println(n.a + " " + n.b + " " + n.c + " " + n.trace);
        System.out.println(log);
        System.out.println(Lazy.value);
        System.out.println(log);
    }
}
