// A finalizer that does not assign the variable leaves it unassigned where the break arrives.
class StmtUnassignedAfterFinallyBreak {
    int f(boolean b) {
        int x;
        l: {
            try {
                if (b) break l;
                x = 1;
            } finally {
                b = !b;
            }
        }
        return x; // error 553
    }
}
