class A {
    A() { this(1); } // error 366
    A(int x) { this(); }
}
