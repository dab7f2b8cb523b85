class A {
    void f(int x) {
        int x; // error 469
    }
}
