// An operand of an operator or compound assignment must have a value.
class VoidOperand {
    void g() {
    }

    int f() {
        return g() + 1; // error 358
    }

    String h(String s) {
        s += g(); // error 358
        return s;
    }
}
