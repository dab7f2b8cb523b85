class StmtReturnValueFromVoid {
    void f() {
        return 1; // error 404
    }
}
