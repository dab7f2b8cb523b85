// Inner classes in the less common shapes: qualified this and outer.super(...), inner classes
// extending inner classes, private members of inner classes used by the outer class, private
// constructors, local classes with several constructors, static nested classes and interfaces.
public class Main {
    private String name;
    private static int created;
    private long total = 1;

    Main(String name) {
        this.name = name;
        created++;
    }

    private static String stars(int n) {
        String s = "";
        for (int i = 0; i < n; i++) s += "*";
        return s;
    }

    class Base {
        private int secret = 7;
        String tagged(String s) {
            return name + ":" + s;
        }
    }

    class Derived extends Base {
        private Derived() {
            super();
        }

        String both() {
            return tagged("d") + " " + Main.this.name + " " + secret();
        }

        int secret() {
            return 11;
        }
    }

    class Level1 {
        String name = "level1";

        class Level2 {
            String name = "level2";

            String names() {
                return name + " " + Level1.this.name + " " + Main.this.name;
            }

            void grow() {
                total *= 3;
                total += 2;
                Main.this.total <<= 1;
            }
        }
    }

    static class Nested {
        int value;

        Nested(int v) {
            value = v + created;
        }

        String show() {
            return stars(value);
        }
    }

    interface Shape {
        int sides();
    }

    int readSecret() {
        Base b = new Base();
        b.secret += 5;
        return b.secret;
    }

    Shape make(final int n, final String label) {
        class Poly implements Shape {
            final int extra;

            Poly() {
                this(0);
            }

            Poly(int e) {
                extra = e;
            }

            public int sides() {
                return n + extra + label.length();
            }

            Poly bigger() {
                return new Poly(extra + 1);
            }
        }
        return new Poly().bigger().bigger();
    }

    static Main other(String n) {
        return new Main(n);
    }

    public static void main(String[] args) {
        Main m = new Main("m");
        Main.Derived d = m.new Derived();
        System.out.println(d.both());
        Main o = other("o");
        Main.Base b = o.new Base();
        System.out.println(b.tagged("x"));
        Main.Level1.Level2 l2 = m.new Level1().new Level2();
        System.out.println(l2.names());
        l2.grow();
        System.out.println(m.total);
        System.out.println(new Nested(2).show());
        System.out.println(m.readSecret());
        System.out.println(m.make(3, "ab").sides());
        final int[] counter = {0};
        Shape s = new Shape() {
            public int sides() {
                return ++counter[0] + created;
            }
        };
        System.out.println(s.sides() + " " + s.sides());
        System.out.println(new Object() {
            public String toString() {
                return "anon " + stars(created);
            }
        });
        Sub.run();
    }
}
