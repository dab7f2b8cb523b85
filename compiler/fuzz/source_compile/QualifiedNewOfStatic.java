class QualifiedNewOfStatic {
    static class Nested {
    }
    Object f(QualifiedNewOfStatic o) {
        return o.new Nested(); // error 479
    }
}
