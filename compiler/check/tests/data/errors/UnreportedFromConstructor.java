class UnreportedFromConstructor {
    Object f() {
        return new java.io.FileInputStream("x"); // error 360
    }
}
