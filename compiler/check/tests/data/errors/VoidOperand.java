class VoidOperand {
    void g() {
    }

    int f() {
        return g() + 1; // error 358
    }
}
