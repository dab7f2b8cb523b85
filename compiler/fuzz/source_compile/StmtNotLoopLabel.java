class StmtNotLoopLabel {
    void f() {
        block: {
            continue block; // error 403
        }
    }
}
