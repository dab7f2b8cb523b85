// Work that a thread runs.
package java.lang;

public interface Runnable {
    void run();
}
