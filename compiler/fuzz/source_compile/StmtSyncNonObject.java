class StmtSyncNonObject {
    void f(int k) {
        synchronized (k) { // error 359
            k = 2;
        }
    }
}
