// A class whose unit also holds a subclass of a class that extends it: no cycle.
package p2;
public class A {
    public String name() { return "A"; }
}
class C extends p1.B {
    public String name() { return "C " + super.name(); }
}
