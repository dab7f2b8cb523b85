// The inner loop's only break goes through a finalizer that returns: nothing after it runs.
class StmtAfterLoopLeftOnlyThroughReturn {
    int f(boolean b) {
        while (b) {
            for (;;) {
                try { break; } finally { return 1; }
            }
            b = false; // warning 550
        }
        return 0;
    }
}
