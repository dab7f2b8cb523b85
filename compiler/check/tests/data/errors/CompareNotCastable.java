class CompareNotCastable {
    boolean f(String s, Integer i) {
        return s == i; // error 365
    }
}
