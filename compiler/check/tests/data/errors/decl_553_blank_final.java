class A {
    final int x;
    A(boolean b) { x = 1; }
    A() {
    } // error 553
}
