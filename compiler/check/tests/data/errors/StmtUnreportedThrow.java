class StmtUnreportedThrow {
    void f() {
        throw new Exception(); // error 360
    }
}
