// Unreachable code is reported at its first statement only; the condition of a do loop whose
// body always breaks is no statement and is not reported.
class StmtUnreachableOnce {
    void f(int k) {
        return;
        k = 1; // warning 550
        k = 2;
        f(k);
    }

    void g(int k) {
        do {
            break;
        } while (k > 0);
        g(k);
    }
}
