// Local classes that extend or create capturing local classes capture and pass on their values.
public class Main {
    public static void main(String[] args) {
        final int k = args.length + 5;
        final String w = "w";
        class A { int get() { return k; } }
        class B extends A { String both() { return get() + w; } }
        class C { int h() { return new A().get() * 2; } }
        Object anon = new A() { public String toString() { return "anon " + get(); } };
        System.out.println(new B().get() + " " + new B().both() + " " + new C().h() + " " + anon);
        class D extends B { }
        System.out.println(new D().both());
    }
}
