// A protected constructor reached from an anonymous subclass in another package.
package q;
public class Base {
    protected Base() { }
    protected Base(int k) { v = k; }
    public int v = 1;
    public String toString() { return "Base " + v; }
}
