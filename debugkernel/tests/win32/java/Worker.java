// Loaded after the session's first stop: a breakpoint on its lines waits for it.
public class Worker implements Runnable {
    static int busy(int k) {
        int sum = 0; // @busy-first
        for (int i = 0; i < 3; i++) sum += i % k; // @busy-loop
        return sum; // @busy-last
    }

    // Runs well over 100,000 bytecodes.
    static int spin() {
        int s = 0;
        for (int i = 0; i < 30000; i++) s += i;
        return s;
    }

    public void run() {
        System.out.println("worker"); // @run
    }
}
