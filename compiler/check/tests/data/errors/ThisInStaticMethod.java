class ThisInStaticMethod {
    int x;
    static int f() {
        return this.x; // error 303
    }
}
