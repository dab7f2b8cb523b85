// outer.super(...) for a class extending another class's inner class, anonymous subclasses of
// inner classes, local classes in constructors and static methods.
class Holder {
    String id;

    Holder(String id) {
        this.id = id;
    }

    class Inner {
        int k;

        Inner(int k) {
            this.k = k;
        }

        String show() {
            return id + k;
        }
    }
}

public class Sub extends Holder.Inner {
    Sub(Holder h, int k) {
        h.super(k * 2);
    }

    String label;

    Sub(final String prefix) {
        this(new Holder(prefix), 5);
        class Namer {
            String name() {
                return prefix + "-named";
            }
        }
        label = new Namer().name();
    }

    static String staticLocal(final int times) {
        class Rep {
            String go(String s) {
                String r = "";
                for (int i = 0; i < times; i++) r += s;
                return r;
            }
        }
        return new Rep().go("ab");
    }

    static void run() {
        Holder h = new Holder("h");
        System.out.println(new Sub(h, 4).show());
        Sub m = new Sub("p");
        System.out.println(m.show() + " " + m.label);
        Holder.Inner anon = h.new Inner(9) {
            String show() {
                return "anon " + super.show();
            }
        };
        System.out.println(anon.show());
        System.out.println(staticLocal(3));
        System.out.println(new Sub("q").viaOuter(h));
    }

    // An anonymous subclass of another object's inner class, made in an instance context: the
    // creation passes this instance and the explicit outer one.
    String viaOuter(Holder other) {
        Holder.Inner i = other.new Inner(k) {
            String show() {
                return label + "/" + super.show();
            }
        };
        return i.show();
    }
}
