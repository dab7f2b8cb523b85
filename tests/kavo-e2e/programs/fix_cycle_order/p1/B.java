// Compiled before p2/A.java: completing B completes A, whose unit also declares C extends B.
package p1;
public class B extends p2.A {
    public String name() { return "B " + super.name(); }
}
