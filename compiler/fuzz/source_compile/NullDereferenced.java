class NullDereferenced {
    Object f() {
        return null.toString(); // error 363
    }
}
