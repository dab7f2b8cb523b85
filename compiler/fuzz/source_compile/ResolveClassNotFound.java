class ResolveClassNotFound {
    void f() {
        Missing m = null; // error 300
    }
}
