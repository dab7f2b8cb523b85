// Member classes that extend their enclosing class inherit the members declared after them.
public class Main {
    static class N extends Main { }
    static class P extends N { String own() { return "P " + v + " " + K; } }
    class Q extends Main { int get() { return v + w; } }
    int v = 7;
    void f() { System.out.println("f " + v); }
    static int s = 9;
    static final int K = 3;
    int w = 1;
    public static void main(String[] args) {
        System.out.println(new N().v);
        new N().f();
        System.out.println(N.s + " " + P.s + " " + N.K + " " + P.K);
        new P().f();
        System.out.println(new P().own() + " " + new P().w);
        System.out.println(new Main().new Q().get());
    }
}
