class StmtFinallyReturns {
    int f() {
        try {
            f();
        } finally {
            return 1;
        }
        f(); // warning 550
    }
}
