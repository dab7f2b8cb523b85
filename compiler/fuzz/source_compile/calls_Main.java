// Calls: overloading and the most specific method, static and instance members, super and
// private calls, interface calls, constructors and argument conversions.
interface Shape {
    double area();
    String name();
}

class Base {
    static int created;
    protected int id;
    String tag = "base";

    Base() {
        this(100);
    }

    Base(int id) {
        this.id = id;
        created++;
    }

    String who() {
        return "Base#" + id;
    }

    private String secret() {
        return "base-secret";
    }

    String callSecret() {
        return secret();
    }

    static String kind(Object o) {
        return "Object";
    }

    static String kind(String s) {
        return "String";
    }

    static String kind(Base b) {
        return "Base";
    }
}

class Derived extends Base implements Shape {
    double side;

    Derived(int id, double side) {
        super(id);
        this.side = side;
    }

    String who() {
        return "Derived(" + super.who() + ")";
    }

    public double area() {
        return side * side;
    }

    public String name() {
        return "square";
    }

    private String secret() {
        return "derived-secret";
    }

    String both() {
        return secret() + "/" + callSecret();
    }
}

class Main {
    static long total;
    int count;

    static String f(int x) {
        return "f(int)";
    }

    static String f(long x) {
        return "f(long)";
    }

    static String f(double x) {
        return "f(double)";
    }

    static String f(Object x) {
        return "f(Object)";
    }

    static String g(long a, long b) {
        return "g(long,long)=" + (a + b);
    }

    static String h(char c) {
        return "h(char)";
    }

    static String h(int i) {
        return "h(int)";
    }

    static double widen(float f, double d) {
        return f + d;
    }

    static void add(long n) {
        total += n;
    }

    void bump() {
        count++;
        this.count += 2;
    }

    int countTwice() {
        bump();
        bump();
        return count;
    }

    static int fact(int n) {
        return n <= 1 ? 1 : n * fact(n - 1);
    }

    static String describe(Shape s) {
        return s.name() + " area " + s.area();
    }

    public static void main(String[] args) {
        byte b = 1;
        short s = 2;
        char c = 'c';
        System.out.println(f(b) + " " + f(s) + " " + f(c) + " " + f(3) + " " + f(4L));
        System.out.println(f(1.5f) + " " + f(2.5) + " " + f("str") + " " + f(null));
        System.out.println(g(1, 2) + " " + h('x') + " " + h(120));
        System.out.println(widen(1, 2));
        add(5);
        add(7);
        System.out.println("total " + total);
        Main m = new Main();
        System.out.println("count " + m.countTwice() + " " + m.count);
        System.out.println("fact " + fact(10));
        Base base = new Base();
        Derived d = new Derived(7, 3.0);
        Base asBase = d;
        System.out.println(base.who() + " " + d.who() + " " + asBase.who());
        System.out.println(d.both() + " " + base.callSecret());
        System.out.println(Base.kind(d) + " " + Base.kind("s") + " " + Base.kind(new Object()));
        System.out.println(Base.kind((Object) "s") + " " + Base.created + " " + d.tag + " " + d.id);
        System.out.println(describe(d));
        StringBuffer sb = new StringBuffer();
        sb.append(1).append('-').append(2L).append("-").append(true);
        System.out.println(sb.toString().length() + " " + sb);
        System.out.println(Integer.toString(255, 16) + " " + Math.max(3, 9) + " " + Math.abs(-2.5));
        Object o = d;
        System.out.println(o.equals(d) + " " + (o.hashCode() == d.hashCode()));
        System.out.println(String.valueOf(new char[] {'o', 'k'}));
    }
}
