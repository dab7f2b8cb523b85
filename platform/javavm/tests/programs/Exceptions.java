// Exceptions thrown and caught across calls, finally blocks and initialiser failures.
public class Exceptions {
    static class AppException extends Exception {
        int code;

        AppException(String message, int code) {
            super(message);
            this.code = code;
        }
    }

    static class Broken {
        static int value = 1 / zero();

        static int zero() {
            return 0;
        }
    }

    static int depth(int n) throws AppException {
        if (n == 0)
            throw new AppException("bottom", 42);
        try {
            return depth(n - 1);
        } finally {
            trail.append(n);
        }
    }

    static StringBuilder trail = new StringBuilder();

    static int finallyReturn() {
        try {
            throw new RuntimeException("lost");
        } finally {
            return 7;
        }
    }

    static String order() {
        StringBuilder sb = new StringBuilder();
        for (int i = 0; i < 3; i++) {
            try {
                sb.append('t');
                if (i == 1)
                    continue;
                if (i == 2)
                    break;
                sb.append('x');
            } finally {
                sb.append('f');
            }
        }
        return sb.toString();
    }

    static void rethrow() {
        try {
            Object o = null;
            o.hashCode();
        } catch (NullPointerException e) {
            throw new IllegalStateException("wrapped");
        }
    }

    public static void main(String[] args) {
        try {
            depth(5);
        } catch (AppException e) {
            System.out.println("caught " + e.getMessage() + " " + e.code + " " + trail);
        }
        System.out.println(finallyReturn() + " " + order());
        try {
            rethrow();
        } catch (RuntimeException e) {
            System.out.println(e.getClass().getName() + ": " + e.getMessage());
        }
        String[] names = new String[1];
        Object[] tests = {null, "", names};
        for (int i = 0; i < 6; i++) {
            try {
                switch (i) {
                case 0:
                    System.out.println(names[0].length());
                    break;
                case 1:
                    System.out.println(10 / (i - 1));
                    break;
                case 2:
                    System.out.println(((String) tests[2]).length());
                    break;
                case 3:
                    System.out.println(names[-1]);
                    break;
                case 4:
                    throw new Error("plain error");
                default:
                    System.out.println(10L % (long) (i - 5));
                }
            } catch (ArithmeticException e) {
                System.out.println(i + " arithmetic " + e.getMessage());
            } catch (RuntimeException e) {
                System.out.println(i + " runtime " + e.getClass().getName());
            } catch (Throwable t) {
                System.out.println(i + " throwable " + t.getClass().getName() + " " + t.getMessage());
            }
        }
        for (int attempt = 0; attempt < 2; attempt++) {
            try {
                System.out.println(Broken.value);
            } catch (Throwable t) {
                System.out.println("init " + t.getClass().getName());
            }
        }
        try {
            try {
                throw new AppException("inner", 1);
            } finally {
                System.out.println("inner finally");
            }
        } catch (Exception e) {
            System.out.println("outer " + e.getMessage() + " " + (e instanceof AppException));
        }
        Throwable t = new Throwable();
        System.out.println(t.getMessage() + " " + t + " " + new Exception("m").toString());
        try {
            throw null;
        } catch (NullPointerException e) {
            System.out.println("throw null " + e.getClass().getName());
        }
    }
}
