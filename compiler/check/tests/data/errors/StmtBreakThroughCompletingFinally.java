// The finalizer can complete, so the break leaves the loop and the method's end is reachable.
class StmtBreakThroughCompletingFinally {
    void g() {}

    int f() {
        for (;;) {
            try { break; } finally { g(); }
        }
    } // error 466
}
