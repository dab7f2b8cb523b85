// Synchronized blocks and methods, nested monitors, wait and notify.
public class Sync {
    private int value;
    private final Object lock = new Object();

    synchronized void inc() {
        value++;
    }

    static synchronized int twice(int x) {
        return x * 2;
    }

    synchronized int nested(int n) {
        if (n == 0)
            return value;
        synchronized (this) {
            synchronized (lock) {
                return nested(n - 1);
            }
        }
    }

    public static void main(String[] args) throws Exception {
        final Sync s = new Sync();
        for (int i = 0; i < 10; i++)
            s.inc();
        System.out.println(s.value + " " + twice(21) + " " + s.nested(5));
        try {
            s.lock.notify();
        } catch (IllegalMonitorStateException e) {
            System.out.println("caught " + e.getClass().getName());
        }
        try {
            synchronized (s) {
                throw new RuntimeException("inside");
            }
        } catch (RuntimeException e) {
            System.out.println("released after " + e.getMessage());
        }
        final int[] box = new int[1];
        Thread waiter = new Thread() {
            public void run() {
                synchronized (s.lock) {
                    while (box[0] == 0) {
                        try {
                            s.lock.wait();
                        } catch (InterruptedException e) {
                            return;
                        }
                    }
                    box[0]++;
                }
            }
        };
        waiter.start();
        Thread.sleep(50);
        synchronized (s.lock) {
            box[0] = 10;
            s.lock.notifyAll();
        }
        waiter.join();
        System.out.println("woken " + box[0]);
        synchronized (s.lock) {
            long before = System.currentTimeMillis();
            s.lock.wait(30);
            System.out.println("timed wait returned " + (System.currentTimeMillis() - before >= 20));
        }
    }
}
