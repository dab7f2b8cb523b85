class StmtMissingReturnValue {
    int f() {
        return; // error 405
    }
}
