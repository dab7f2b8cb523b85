// Reaches the package-private class C for Main.
package p2;
public class Use {
    public static String c() { return new C().name(); }
}
