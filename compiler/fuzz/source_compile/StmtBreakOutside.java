class StmtBreakOutside {
    void f() {
        break; // error 401
    }
}
