// A finalizer that returns on one branch only can complete: the break may arrive.
class StmtBreakThroughFinallyMayReturn {
    int f(boolean b) {
        for (;;) {
            try { break; } finally { if (b) return 1; }
        }
    } // error 466
}
