class UnreportedFromCall {
    void open() throws java.io.IOException {
    }
    void f() {
        open(); // error 360
    }
}
