// Nested, local and anonymous classes as another compiler writes them (see make_fixtures.sh).
public class Outer {
    public static final int LIMIT = 42;
    public static final String GREETING = "hi";
    public static final long BIG = 1L << 40;
    public static final double HALF = 0.5;

    public class Member {
        int value;
    }

    static class Nested {}

    @Deprecated
    public void old() {}

    public Runnable anonymous() {
        return new Runnable() {
            public void run() {}
        };
    }

    public Object local() throws java.io.IOException, InterruptedException {
        class Local {}
        return new Local();
    }
}
