// A superclass in another package whose protected members inner classes of a subclass use.
package other;

public class Base {
    protected int hidden = 41;
    protected static String kind = "base";

    protected String greet(String who) {
        return "hello " + who;
    }

    protected static int triple(int v) {
        return 3 * v;
    }
}
