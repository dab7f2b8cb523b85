class CompoundAssignIncompatible {
    void f(int i, String s) {
        i += s; // error 354
    }
}
