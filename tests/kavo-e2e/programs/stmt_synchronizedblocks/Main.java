// synchronized statements: the monitor is held inside and released on the normal way out, on a
// return, on a break and on an exception; nested locks.
public class Main {
    static Object lock = new Object();
    static Object other = new Object();

    static int held(Object o) {
        return Thread.holdsLock(o) ? 1 : 0;
    }

    static int returnInside(int x) {
        synchronized (lock) {
            if (x > 0)
                return held(lock) * 10 + x;
        }
        return held(lock);
    }

    static int throwInside() {
        try {
            synchronized (lock) {
                if (held(lock) == 1)
                    throw new RuntimeException("inside");
            }
        } catch (RuntimeException e) {
            System.out.println(e.getMessage());
        }
        return held(lock);
    }

    static int nested() {
        int r = 0;
        synchronized (lock) {
            synchronized (other) {
                r = held(lock) + held(other);
            }
            r = r * 10 + held(other);
        }
        return r * 10 + held(lock);
    }

    static int breakOut() {
        int n = 0;
        while (true) {
            synchronized (lock) {
                n++;
                if (n == 3)
                    break;
            }
        }
        return n * 10 + held(lock);
    }

    public static void main(String[] args) {
        System.out.println(returnInside(5));
        System.out.println(returnInside(0));
        System.out.println(throwInside());
        System.out.println(nested());
        System.out.println(breakOut());
        synchronized (args) {
            System.out.println(held(args));
        }
        System.out.println(held(args));
    }
}
