class MethodNotFound {
    void f() {
        g(1); // error 300
    }
}
