// Inner classes of a subclass reaching protected members that the subclass inherits from a
// class of another package.
import other.Base;

public class Main extends Base {
    class Inner {
        String run() {
            int old = hidden++;
            return greet("inner") + " " + old + " " + hidden + " " + kind + " " + triple(hidden);
        }
    }

    Runnable task() {
        return new Runnable() {
            public void run() {
                hidden += 10;
                System.out.println(greet("anonymous") + " " + hidden);
            }
        };
    }

    public static void main(String[] args) {
        Main m = new Main();
        System.out.println(m.new Inner().run());
        m.task().run();
        System.out.println(m.hidden);
    }
}
