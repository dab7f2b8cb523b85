// The finalizer's assignment arrives with the break: the final is assigned after the label.
class StmtFinalAssignedInFinallyBeforeBreak {
    int f() {
        final int x;
        l: {
            try { break l; } finally { x = 1; }
        }
        x = 2; // error 554
        return x;
    }
}
