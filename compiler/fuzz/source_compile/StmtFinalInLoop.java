class StmtFinalInLoop {
    void f() {
        final int x;
        for (int i = 0; i < 3; i++) {
            x = i; // error 554
        }
    }
}
