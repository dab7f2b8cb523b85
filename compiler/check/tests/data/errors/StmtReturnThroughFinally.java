// A constructor's return counts the blank finals its finalizers assign; a finalizer that does not
// assign them leaves them unassigned at the return.
class StmtReturnThroughFinally {
    final int f;

    StmtReturnThroughFinally(boolean b) {
        try {
            if (b)
                return;
        } finally {
            f = 1;
        }
    }

    StmtReturnThroughFinally(int k) {
        try {
            if (k > 0)
                return; // error 553
        } finally {
            k++;
        }
        f = 2;
    }
}
