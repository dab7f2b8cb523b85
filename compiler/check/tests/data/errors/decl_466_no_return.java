class A {
    int f() {
    } // error 466
}
