// An anonymous subclass of another package's class may use its protected constructors.
public class Main {
    public static void main(String[] args) {
        Object p = new q.Base() { };
        Object p2 = new q.Base(4) { public String toString() { return "anon " + v; } };
        System.out.println(p + " " + p2);
    }
}
