// A branch of a conditional must have a value: a void call is reported once.
class ConditionalVoidBranch {
    void g() {
    }

    int f(boolean b) {
        return b ? g() : 1; // error 358
    }
}
