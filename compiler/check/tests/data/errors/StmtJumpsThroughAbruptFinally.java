// no messages
// A break, continue or return that leaves a finalizer which cannot complete never reaches its
// target: loops, switches and labelled statements whose only exits go through such a finalizer
// cannot complete, so these methods need no return at their ends, and a variable assigned on
// every exit that does arrive is definitely assigned after the loop. A finalizer that can
// complete lets the jump arrive with what the finalizer assigns.
class StmtJumpsThroughAbruptFinally {
    void g() throws Exception {}

    int breakThroughReturn() {
        for (;;) {
            try { break; } finally { return 2; }
        }
    }

    int continueThroughReturn(boolean b) {
        do {
            try { continue; } finally { return 1; }
        } while (b);
    }

    int labelledThroughTwo(boolean b) {
        outer:
        for (;;) {
            for (;;) {
                try {
                    try { if (b) break outer; } finally { b = !b; }
                } finally {
                    throw new RuntimeException();
                }
            }
        }
    }

    int innerReturnsOuterCompletes(boolean b) {
        l: {
            try {
                try { break l; } finally { return 1; }
            } finally {
                b = !b;
            }
        }
    }

    int finallyContinues(boolean b) {
        for (;;) {
            try { if (b) break; } finally { continue; }
        }
    }

    int finallyThrowsOnBothBranches(boolean b) {
        while (true) {
            try { if (b) break; } finally { if (b) throw new Error(); else return 3; }
        }
    }

    int breakInCatch() {
        for (;;) {
            try { g(); } catch (Exception e) { break; } finally { return 3; }
        }
    }

    int assignedOnOtherExit(boolean b) {
        int x;
        while (true) {
            if (b) { x = 1; break; }
            try { break; } finally { return 3; }
        }
        return x;
    }

    int finallyAssigns() {
        int x;
        l: {
            try { break l; } finally { x = 1; }
        }
        return x;
    }

    int monitorInside() {
        for (;;) {
            try {
                synchronized (this) { break; }
            } finally {
                return 1;
            }
        }
    }

    int switchBreak(int k) {
        switch (k) {
        case 1:
            try { break; } finally { return 1; }
        default:
            return 2;
        }
    }

    int labelledBlock() {
        l: {
            try { break l; } finally { return 1; }
        }
    }

    int breakInNestedFinally() {
        for (;;) {
            try {
            } finally {
                try { break; } finally { return 1; }
            }
        }
    }

    int continueAssignsThroughFinally() {
        int x;
        do {
            try { continue; } finally { x = 1; }
        } while (x < 0);
        return x;
    }

    int catchContinueFinallyReturns() {
        for (;;) {
            try {
                try { g(); break; } catch (Exception e) { continue; }
            } finally {
                return 0;
            }
        }
    }

    final int h;

    StmtJumpsThroughAbruptFinally() {
        h = 0;
    }

    // The constructor's return never happens, its finalizer throws: h need not be assigned.
    StmtJumpsThroughAbruptFinally(boolean b) {
        try {
            if (b) return;
        } finally {
            throw new Error();
        }
    }
}
