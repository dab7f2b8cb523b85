// Private constructors of a class used from its nested classes (super calls, new, anonymous).
public class Main {
    private int v;
    private Main() { v = 1; }
    private Main(int k) { v = k; }
    static class N extends Main { N() { super(); } }
    static class N2 extends Main { N2() { super(5); } }
    static class N3 extends Main { }
    class M { Main make() { return new Main(3); } }
    static class Inner {
        private int w;
        private Inner(int w) { this.w = w; }
        static class Deeper extends Inner { Deeper() { super(40); } }
    }
    static int value(Main m) { return m.v; }
    public static void main(String[] args) {
        System.out.println(value(new N()) + " " + value(new N2()) + " " + value(new N3()));
        System.out.println(new Main().new M().make().v);
        Object o = new Main(8) { public String toString() { return "anon " + value(this); } };
        System.out.println(o);
        System.out.println(((Inner) new Inner.Deeper()).w + " " + new Inner(2).w);
    }
}
