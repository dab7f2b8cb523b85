class InstanceFieldFromStatic {
    int x;
    static int f() {
        return x; // error 308
    }
}
