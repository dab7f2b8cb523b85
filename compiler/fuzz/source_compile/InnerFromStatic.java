class InnerFromStatic {
    class Inner {
    }
    static Object f() {
        return new Inner(); // error 478
    }
}
