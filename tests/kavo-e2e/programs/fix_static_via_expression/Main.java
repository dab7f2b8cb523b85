// A static member reached through an expression evaluates the expression (null and index checks included).
public class Main {
    static int count = 5;
    static final int K = 4;
    static final String S = "s";
    Main next;
    static int calls;
    static Main make() { calls++; return null; }
    public static void main(String[] args) {
        Main r = new Main();
        try { System.out.println(r.next.count); } catch (NullPointerException e) { System.out.println("NPE field"); }
        Main z = null;
        try { System.out.println(z.next.count); } catch (NullPointerException e) { System.out.println("NPE qualifier"); }
        try { z.next.count = 8; } catch (NullPointerException e) { System.out.println("NPE qualifier store " + count); }
        try { z.next.m(); } catch (NullPointerException e) { System.out.println("NPE qualifier call"); }
        Main[] a = new Main[0];
        try { System.out.println(a[0].count); } catch (ArrayIndexOutOfBoundsException e) { System.out.println("AIOOBE"); }
        Main[] b = new Main[1];
        System.out.println(b[0].count);
        System.out.println(make().count + " " + calls);
        Main n = null;
        System.out.println(n.count);
        try { r.next.count = 7; } catch (NullPointerException e) { System.out.println("NPE store " + count); }
        try { r.next.count++; } catch (NullPointerException e) { System.out.println("NPE inc " + count); }
        try { a[0].count += 2; } catch (ArrayIndexOutOfBoundsException e) { System.out.println("AIOOBE op " + count); }
        try { r.next.m(); } catch (NullPointerException e) { System.out.println("NPE call"); }
        System.out.println(make().m2() + " " + calls);
        try { System.out.println(z.next.K); } catch (NullPointerException e) { System.out.println("NPE constant"); }
        try { System.out.println(a[0].S + 1); } catch (ArrayIndexOutOfBoundsException e) { System.out.println("AIOOBE constant"); }
        System.out.println(r.K + r.S + b[0].K + Main.K);
        int[] arr = {1};
        System.out.println(arr.length);
    }
    static void m() { System.out.println("m ran"); }
    static int m2() { return 9; }
}
