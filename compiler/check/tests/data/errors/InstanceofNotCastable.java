class InstanceofNotCastable {
    boolean f(String s) {
        return s instanceof Integer; // error 365
    }
}
