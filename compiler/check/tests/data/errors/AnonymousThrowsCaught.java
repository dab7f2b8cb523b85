class AnonymousThrowsCaught {
    Object f(String n) {
        try {
            return new java.io.FileInputStream(n) {
            };
        } catch (java.io.IOException e) {
            return null;
        }
    }
    Object g(String n) {
        return new java.io.FileInputStream(n) { // error 360
        };
    }
}
