// A named group of threads.
package java.lang;

public class ThreadGroup {
    private ThreadGroup parent;
    private String name;

    public ThreadGroup(String name) {
        this(Thread.currentThread().getThreadGroup(), name);
    }

    public ThreadGroup(ThreadGroup parent, String name) {
        this.parent = parent;
        this.name = name;
    }

    public final String getName() {
        return name;
    }

    public final ThreadGroup getParent() {
        return parent;
    }

    public String toString() {
        return getClass().getName() + "[name=" + name + "]";
    }
}
