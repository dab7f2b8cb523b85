class StmtUnreachable {
    int f(int k) {
        while (true) {
            k = k + 1;
        }
        k = 2; // warning 550
    }
}
