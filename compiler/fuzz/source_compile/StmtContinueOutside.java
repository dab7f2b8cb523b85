class StmtContinueOutside {
    void f(int k) {
        switch (k) {
        default:
            continue; // error 402
        }
    }
}
