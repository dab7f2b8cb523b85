// String concatenation of an object whose toString answers null gives "null".
public class Main {
    static class N { public String toString() { return null; } }
    public static void main(String[] args) {
        N n = new N();
        Object o = n;
        String s = "" + n;
        System.out.println(s);
        System.out.println("a" + o + "b");
        System.out.println(n + "x");
        String t = "t";
        t += n;
        System.out.println(t);
        System.out.println(s.length());
        Object nul = null;
        System.out.println("" + nul + n);
    }
}
