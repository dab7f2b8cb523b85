class NullIndexed {
    int f() {
        return null[0]; // error 363
    }
}
