class AssignFinalField {
    static final int K = 1;
    void f() {
        K = 2; // error 350
    }
}
