// Loaded after the session's first stop: a breakpoint on its lines waits for it.
public class Worker implements Runnable {
    static int busy(int k) {
        int sum = 0; // @busy-first
        for (int i = 0; i < 20000; i++) sum += i % k; // @busy-loop
        return sum; // @busy-last
    }

    public void run() {
        System.out.println("worker"); // @run
    }
}
