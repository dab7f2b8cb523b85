class A {
    void f(); // error 464
}
