// A Java thread, run on a Win32 thread of its own. The first ten fields are read by debuggers;
// eetop holds the thread's current frame and single_step its step control word.
package java.lang;

public class Thread implements Runnable {
    private char[] name;
    private int priority;
    private Thread threadQ;
    private int PrivateInfo;
    private int eetop;
    private boolean single_step;
    private boolean daemon;
    private boolean stillborn;
    private Runnable target;
    private ThreadGroup group;
    private boolean started;
    private int alive;  // nonzero from start() until run() has ended

    public static final int MIN_PRIORITY = 1;
    public static final int NORM_PRIORITY = 5;
    public static final int MAX_PRIORITY = 10;

    private static int threadInitNumber;

    private static synchronized int nextThreadNum() {
        return threadInitNumber++;
    }

    public Thread() {
        this(null, "Thread-" + nextThreadNum());
    }

    public Thread(Runnable target) {
        this(target, "Thread-" + nextThreadNum());
    }

    public Thread(String name) {
        this(null, name);
    }

    public Thread(Runnable target, String name) {
        Thread parent = currentThread();
        this.target = target;
        this.name = name.toCharArray();
        this.group = parent.group;
        this.priority = parent.priority;
        this.daemon = parent.daemon;
    }

    public static native Thread currentThread();

    public static native void yield();

    public static native void sleep(long millis) throws InterruptedException;

    public synchronized void start() {
        if (started)
            throw new IllegalThreadStateException();
        started = true;
        start0();
    }

    private native void start0();

    public void run() {
        if (target != null)
            target.run();
    }

    public final boolean isAlive() {
        return alive != 0;
    }

    public final synchronized void join() throws InterruptedException {
        while (isAlive())
            wait(0);
    }

    public final synchronized void join(long millis) throws InterruptedException {
        if (millis < 0)
            throw new IllegalArgumentException("timeout value is negative");
        if (millis == 0) {
            join();
            return;
        }
        long end = System.currentTimeMillis() + millis;
        long left = millis;
        while (isAlive() && left > 0) {
            wait(left);
            left = end - System.currentTimeMillis();
        }
    }

    public final void setPriority(int newPriority) {
        if (newPriority < MIN_PRIORITY || newPriority > MAX_PRIORITY)
            throw new IllegalArgumentException();
        priority = newPriority;
    }

    public final int getPriority() {
        return priority;
    }

    public final void setName(String name) {
        this.name = name.toCharArray();
    }

    public final String getName() {
        return new String(name);
    }

    public final ThreadGroup getThreadGroup() {
        return group;
    }

    public final void setDaemon(boolean on) {
        if (isAlive())
            throw new IllegalThreadStateException();
        daemon = on;
    }

    public final boolean isDaemon() {
        return daemon;
    }

    public String toString() {
        return "Thread[" + getName() + "," + priority + "," + (group != null ? group.getName() : "") + "]";
    }
}
