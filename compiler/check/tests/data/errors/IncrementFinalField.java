class IncrementFinalField {
    final int n = 1;

    void f() {
        n++; // error 350
    }
}
