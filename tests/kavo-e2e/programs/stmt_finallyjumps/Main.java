// Jumps through finalizers that cannot complete: a break, continue or return that leaves such a
// finalizer never reaches its target, so loops whose only exits go through one need no code after
// them; finalizers that can complete let the jump arrive with what they assign.
public class Main {
    static int trace;

    static void note(int k) {
        trace = trace * 10 + k;
        System.out.println("note " + k);
    }

    static int breakThroughReturn(int k) {
        for (;;) {
            note(k);
            try {
                break;
            } finally {
                return k * 2;
            }
        }
    }

    static int continueThroughReturn(boolean b) {
        int n = 0;
        do {
            n++;
            try {
                continue;
            } finally {
                return n;
            }
        } while (b);
    }

    static int labelledThroughTwo(int k) {
        outer:
        for (;;) {
            for (;;) {
                try {
                    try {
                        if (k > 0)
                            break outer;
                        note(1);
                    } finally {
                        note(2);
                        k++;
                    }
                } finally {
                    if (k > 5)
                        throw new IllegalStateException("k=" + k);
                    return k;
                }
            }
        }
    }

    static int innerReturnsOuterCompletes(int k) {
        l: {
            try {
                try {
                    if (k == 0)
                        break l;
                    note(3);
                } finally {
                    return k + 100;
                }
            } finally {
                note(4);
            }
        }
    }

    static int finallyContinues(int limit) {
        int i = 0;
        for (;;) {
            try {
                i++;
                if (i < limit)
                    break;
                return i;
            } finally {
                if (i < limit)
                    continue;
                return i * 10;
            }
        }
    }

    static int finallyThrows(boolean b) {
        while (true) {
            try {
                if (b)
                    break;
            } finally {
                throw new RuntimeException("thrown b=" + b);
            }
        }
    }

    static int breakInCatch(Object o) {
        for (;;) {
            try {
                note(o.hashCode() % 2 == 0 ? 5 : 6);
            } catch (NullPointerException e) {
                note(7);
                break;
            } finally {
                return o == null ? -1 : 1;
            }
        }
    }

    static int assignedOnOtherExit(boolean b) {
        int x;
        while (true) {
            if (b) {
                x = 41;
                break;
            }
            try {
                break;
            } finally {
                return 3;
            }
        }
        return x + 1;
    }

    static int finallyAssigns(int k) {
        int x;
        l: {
            try {
                if (k > 0)
                    break l;
                note(8);
            } finally {
                x = k * 3;
            }
        }
        return x;
    }

    int monitorInside(int k) {
        for (;;) {
            try {
                synchronized (this) {
                    if (k > 0)
                        break;
                    note(9);
                }
            } finally {
                return k - 1;
            }
        }
    }

    static int switchBreak(int k) {
        switch (k) {
        case 1:
            try {
                break;
            } finally {
                return 10;
            }
        default:
            return 20;
        }
    }

    static int breakInNestedFinally(int k) {
        for (;;) {
            try {
                note(k);
            } finally {
                try {
                    break;
                } finally {
                    return k + 7;
                }
            }
        }
    }

    static int continueAssignsThroughFinally(int k) {
        int x;
        do {
            try {
                if (k > 0)
                    continue;
                note(2);
            } finally {
                x = k;
            }
        } while (x < 0);
        return x;
    }

    static int twoBreaksOneExits(boolean b) {
        for (;;) {
            try {
                if (b)
                    break;
            } finally {
                note(b ? 1 : 0);
            }
            try {
                break;
            } finally {
                return 2;
            }
        }
        return 1;
    }

    static int catchContinueFinallyReturns(int k) {
        for (;;) {
            try {
                try {
                    if (k > 0)
                        throw new Exception("e" + k);
                    break;
                } catch (Exception e) {
                    System.out.println(e.getMessage());
                    continue;
                }
            } finally {
                return k;
            }
        }
    }

    public static void main(String[] args) {
        System.out.println(breakThroughReturn(4));
        System.out.println(continueThroughReturn(true));
        System.out.println(labelledThroughTwo(1));
        System.out.println(labelledThroughTwo(0));
        try {
            labelledThroughTwo(6);
        } catch (IllegalStateException e) {
            System.out.println(e.getMessage());
        }
        System.out.println(innerReturnsOuterCompletes(0));
        System.out.println(innerReturnsOuterCompletes(5));
        System.out.println(finallyContinues(4));
        for (int i = 0; i < 2; i++) {
            try {
                finallyThrows(i == 0);
            } catch (RuntimeException e) {
                System.out.println(e.getMessage());
            }
        }
        System.out.println(breakInCatch(null));
        System.out.println(breakInCatch("ab"));
        System.out.println(assignedOnOtherExit(true));
        System.out.println(assignedOnOtherExit(false));
        System.out.println(finallyAssigns(2));
        System.out.println(finallyAssigns(0));
        System.out.println(new Main().monitorInside(3));
        System.out.println(new Main().monitorInside(0));
        System.out.println(switchBreak(1));
        System.out.println(switchBreak(2));
        System.out.println(breakInNestedFinally(5));
        System.out.println(continueAssignsThroughFinally(3));
        System.out.println(continueAssignsThroughFinally(0));
        System.out.println(twoBreaksOneExits(true));
        System.out.println(twoBreaksOneExits(false));
        System.out.println(catchContinueFinallyReturns(3));
        System.out.println(catchContinueFinallyReturns(0));
        System.out.println(trace);
    }
}
