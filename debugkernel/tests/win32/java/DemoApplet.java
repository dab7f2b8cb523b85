// The applet the test page names; the test stops at its init.
public class DemoApplet implements Runnable {
    public void init() {
        System.out.println("init"); // @init
    }

    public void run() {
        init();
    }
}
