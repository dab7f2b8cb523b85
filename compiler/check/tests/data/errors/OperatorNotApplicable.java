class OperatorNotApplicable {
    int f(boolean b) {
        return b + 1; // error 300
    }
}
