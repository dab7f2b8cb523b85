class ResolveAmbiguousCall {
    static void g(int a, long b) {}
    static void g(long a, int b) {}
    void f() {
        g(1, 2); // error 304
    }
}
