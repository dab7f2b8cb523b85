// o.new In() and o.super() with a null o throw NullPointerException before the object is made.
public class Main {
    int id;
    static int evaluated;
    class In { int v = 3; int outer() { return id; } }
    static class Sub extends In {
        Sub(Main o) { o.super(); }
    }
    static Main pick(Main m) { evaluated++; return m; }
    public static void main(String[] args) {
        Main o = null;
        try { In i = o.new In(); System.out.println("made " + i.v); }
        catch (NullPointerException e) { System.out.println("NPE new"); }
        try { Sub s = new Sub(null); System.out.println("made sub " + s.v); }
        catch (NullPointerException e) { System.out.println("NPE super"); }
        try { In a = pick(null).new In() { }; System.out.println("made anonymous " + a.v); }
        catch (NullPointerException e) { System.out.println("NPE anonymous " + evaluated); }
        Main m = new Main();
        m.id = 12;
        In ok = pick(m).new In();
        System.out.println(ok.v + " " + ok.outer() + " " + new Sub(m).outer() + " " + evaluated);
        In anon = m.new In() { int outer() { return super.outer() + 1; } };
        System.out.println(anon.outer());
    }
}
