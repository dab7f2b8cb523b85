// Of two breaks, the one through the finalizer that can complete leaves the loop.
class StmtTwoBreaksOneExits {
    int f(boolean b) {
        for (;;) {
            try {
                if (b) break;
            } finally {
                if (b) return 1;
            }
            try { break; } finally { return 2; }
        }
    } // error 466
}
