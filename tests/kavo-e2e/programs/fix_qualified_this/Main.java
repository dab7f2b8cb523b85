// Qualified Outer.this inside an inner class that extends Outer: the enclosing instance, also in super(...) arguments.
public class Main {
    String tag;
    Main(String t) { tag = t; }
    class In extends Main {
        String s;
        In() { super("inner"); s = Outer(); }
        In(int k) { super(Main.this.tag + k); s = Main.this.tag; }
        String Outer() { return Main.this.tag; }
        String t() { return Main.this.tag + "/" + this.tag + "/" + tag; }
        class Deep extends Main {
            Deep() { super("deep"); }
            String u() { return Main.this.tag + "," + In.this.tag + "," + tag; }
        }
    }
    public static void main(String[] args) {
        Main m = new Main("outer");
        In in = m.new In();
        System.out.println(in.t());
        System.out.println(in.s);
        In in2 = m.new In(7);
        System.out.println(in2.tag + " " + in2.s);
        In.Deep d = in.new Deep();
        System.out.println(d.u());
    }
}
