class ForwardReference {
    static int a = b + 1; // error 552
    static int b = 2;
    static int f() {
        return c;
    }
    static int c = 3;
}
