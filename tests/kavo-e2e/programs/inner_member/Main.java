// Member classes: three levels deep, static nested classes, private members of the outer class
// read, written, incremented and called from inner classes, qualified this, and an inner
// subclass of an inner class constructed through a qualified super call.
public class Main {
    private int count = 10;
    private static String label = "main";
    private long big = 5L;
    private String name;

    Main(String name) {
        this.name = name;
    }

    private int twice(int v) {
        return v * 2;
    }

    private static String tag(String s) {
        return "<" + s + ">";
    }

    private void note(String s) {
        System.out.println(name + " note " + s);
    }

    class Inner {
        private int own = 3;

        int readTwiceWriteOnce() {
            int a = count;
            count = a + own;
            return count + twice(a);
        }

        void bump() {
            count++;
            ++count;
            count--;
            int before = count++;
            int after = count--;
            count += 7;
            big *= 3;
            note("bumped " + count + " " + big + " " + before + " " + after);
        }

        String who() {
            return Main.this.name + "/" + tag(label);
        }

        class Deep {
            int depth = 2;

            String path() {
                return name + ":" + own + ":" + depth + ":" + count + ":" + Main.this.count
                        + ":" + Inner.this.own;
            }

            void change() {
                own = own + 100;
                count = -count;
                label = label + "!";
            }
        }
    }

    static class Nested {
        int value;

        Nested(int v) {
            value = v;
        }

        String show() {
            return "nested " + value + " " + tag(label);
        }
    }

    class SubInner extends Inner {
        String who() {
            return "sub " + super.who();
        }
    }

    static class Holder {
        Main outer = new Main("held");

        class Inside extends Main.Inner {
            Inside(Main m) {
                m.super();
            }
        }

        String run() {
            Inside i = new Inside(outer);
            return i.who() + " " + i.readTwiceWriteOnce();
        }
    }

    int peek(Inner i) {
        return i.own;
    }

    public static void main(String[] args) {
        Main m = new Main("m");
        Main.Inner in = m.new Inner();
        System.out.println(in.readTwiceWriteOnce());
        in.bump();
        System.out.println(in.who());
        Main.Inner.Deep d = in.new Deep();
        System.out.println(d.path());
        d.change();
        System.out.println(d.path());
        System.out.println(m.peek(in));
        System.out.println(new Nested(4).show());
        System.out.println(m.new SubInner().who());
        System.out.println(new Holder().run());
        System.out.println(label);
    }
}
