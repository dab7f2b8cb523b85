interface I {
    void f() {} // error 465
}
