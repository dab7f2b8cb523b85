// The continue arrives through a finalizer that completes, so the condition is reached and the
// loop can end.
class StmtContinueThroughCompletingFinally {
    int f(boolean b) {
        do {
            try { continue; } finally { b = !b; }
        } while (b);
    } // error 466
}
