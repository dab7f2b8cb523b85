// A constructor that starts with this(...) finds the blank finals assigned.
class StmtFinalAfterThisCall {
    final int f;

    StmtFinalAfterThisCall() {
        f = 1;
    }

    StmtFinalAfterThisCall(int k) {
        this();
        f = k; // error 554
    }
}
