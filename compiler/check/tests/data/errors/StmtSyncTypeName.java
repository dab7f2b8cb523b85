class StmtSyncTypeName {
    void f() {
        synchronized (String) { // error 300
        }
    }
}
