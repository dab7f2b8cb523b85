class StmtDuplicateLabel {
    void f(int k) {
        again: while (k > 0) {
            again: for (;;) { // error 410
                break again;
            }
        }
    }
}
