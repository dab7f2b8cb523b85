// ClassFileCycleA.class extends ClassFileCycleB and ClassFileCycleB.class extends
// ClassFileCycleA (from two separate builds): the cycle is reported once, where a name first
// leads to it, and both classes then behave as subclasses of java.lang.Object.
class ClassFileCycle {
    void p(ClassFileCycleA a) { } // error 362
    boolean t(Object o) { return o instanceof ClassFileCycleA; }
    Object c(Object o) { return (ClassFileCycleB) o; }
    Object u(ClassFileCycleB b) { return b; }
    String s(ClassFileCycleA a) { return a.toString(); }
}
