// The body of a loop whose condition is constantly false can never run.
class StmtLoopNeverRuns {
    void f(int k) {
        while (false) { // warning 550
            k++;
        }
        for (int i = 0; false; i++)
            k--; // warning 550
        do {
            k++;
        } while (false);
        f(k);
    }
}
