// The program the debug-event test runs under its in-process fake debugger.
public class DebugTarget {
    static int work(int n) {
        int s = 0;
        for (int i = 0; i < n; i++)
            s += i;  // breakpoint: reached 5 times
        return s;
    }

    public static void main(String[] args) throws Exception {
        System.out.println("sum " + work(5));
        try {
            throw new IllegalStateException("caught one");
        } catch (IllegalStateException e) {
            System.out.println("caught");
        }
        Thread t = new Thread("second") {
            public void run() {
                System.err.println("in thread");
            }
        };
        t.start();
        t.join();
        System.out.println(t.isAlive() ? "alive" : "ended");
    }
}
