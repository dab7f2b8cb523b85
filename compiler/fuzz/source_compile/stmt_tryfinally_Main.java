// try, catch and finally: returns inside, nested finalizers, exceptions through finalizers,
// a finalizer that replaces a return, break and continue through finalizers, catch order.
class Main {
    static int trace;

    static void note(int k) {
        trace = trace * 10 + k;
        System.out.println(k);
    }

    static int returnInside(int x) {
        try {
            if (x == 1)
                return 10;
            note(1);
        } finally {
            note(2);
        }
        return 20;
    }

    static int valueKeptAcrossFinally() {
        int v = 1;
        try {
            return v;
        } finally {
            v = 5;
            note(v);
        }
    }

    static int finallyReplacesReturn() {
        try {
            return 1;
        } finally {
            return 2;
        }
    }

    static int nestedFinally(int x) {
        try {
            try {
                if (x == 0)
                    return 100;
                if (x == 1)
                    throw new IllegalStateException("inner");
                note(3);
            } finally {
                note(4);
            }
            note(5);
        } catch (IllegalStateException e) {
            System.out.println(e.getMessage());
            return 200;
        } finally {
            note(6);
        }
        return 300;
    }

    static int loopThroughFinally() {
        int sum = 0;
        for (int i = 0; i < 6; i++) {
            try {
                if (i == 1)
                    continue;
                if (i == 4)
                    break;
                sum += i;
            } finally {
                sum += 100;
            }
        }
        return sum;
    }

    static String catchOrder(int k) {
        try {
            if (k == 0)
                throw new ArithmeticException("arith");
            if (k == 1)
                throw new IllegalArgumentException("illegal");
            if (k == 2)
                throw new RuntimeException("runtime");
            return "none";
        } catch (ArithmeticException e) {
            return "caught arith";
        } catch (IllegalArgumentException e) {
            return "caught illegal";
        } catch (RuntimeException e) {
            return "caught " + e.getMessage();
        }
    }

    static void rethrow() throws Exception {
        try {
            throw new Exception("checked");
        } catch (Exception e) {
            note(7);
            throw e;
        } finally {
            note(8);
        }
    }

    static int divide(int a, int b) {
        try {
            return a / b;
        } catch (ArithmeticException e) {
            return -1;
        }
    }

    public static void main(String[] args) {
        System.out.println(returnInside(1));
        System.out.println(returnInside(2));
        System.out.println(valueKeptAcrossFinally());
        System.out.println(finallyReplacesReturn());
        System.out.println(nestedFinally(0));
        System.out.println(nestedFinally(1));
        System.out.println(nestedFinally(2));
        System.out.println(loopThroughFinally());
        System.out.println(catchOrder(0));
        System.out.println(catchOrder(1));
        System.out.println(catchOrder(2));
        System.out.println(catchOrder(3));
        try {
            rethrow();
        } catch (Exception e) {
            System.out.println(e.getMessage());
        }
        System.out.println(divide(7, 2));
        System.out.println(divide(7, 0));
        System.out.println(trace);
    }
}
