class NewOfIntType {
    Object f() {
        return new int(); // error 361
    }
}
