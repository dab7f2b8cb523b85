class CastNotCastable {
    Object f(String s) {
        return (Integer) s; // error 364
    }
}
