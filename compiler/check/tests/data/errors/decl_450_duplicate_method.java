class A {
    void f(int x) {}
    void f(int y) {} // error 450
}
