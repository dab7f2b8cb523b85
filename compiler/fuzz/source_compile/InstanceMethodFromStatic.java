class InstanceMethodFromStatic {
    void g() {
    }
    static void f() {
        g(); // error 308
    }
}
