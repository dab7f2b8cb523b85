// no messages
// Assignments in a try body or in its finalizer count after the statement; a constructor that
// throws need not assign its blank finals.
class StmtAssignedAroundFinally {
    final int f;

    StmtAssignedAroundFinally(boolean b) {
        if (b)
            throw new RuntimeException();
        f = 1;
    }

    int g(int k) {
        int x;
        int y;
        try {
            x = k;
        } finally {
            y = 2;
        }
        return x + y;
    }
}
