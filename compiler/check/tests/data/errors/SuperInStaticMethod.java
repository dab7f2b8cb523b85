class SuperInStaticMethod {
    static String f() {
        return super.toString(); // error 303
    }
}
