class VoidArrayElement {
    Object f() {
        return new void[3]; // error 358
    }
}
