// Classes, interfaces, overriding, super calls, initialisation order and casts.
public class Classes {
    static StringBuilder log = new StringBuilder();

    interface Shape {
        double PI = 3.0;

        int area();

        String name();
    }

    interface Named {
        String name();
    }

    interface Solid extends Shape {
        int volume();
    }

    static abstract class Base implements Shape, Named {
        static {
            log.append("Base.static ");
        }

        protected int size;

        {
            log.append("Base.instance ");
        }

        Base(int size) {
            this.size = size;
            log.append("Base(").append(size).append(") ");
        }

        public String name() {
            return "base";
        }

        public String toString() {
            return name() + ":" + area();
        }

        static String kind() {
            return "static Base";
        }
    }

    static class Square extends Base {
        static int made;

        static {
            log.append("Square.static ");
        }

        {
            log.append("Square.instance ");
        }

        Square(int size) {
            super(size);
            made++;
            log.append("Square() ");
        }

        public int area() {
            return size * size;
        }

        public String name() {
            return "square";
        }
    }

    static class Cube extends Square implements Solid {
        Cube(int size) {
            super(size);
        }

        public int volume() {
            return area() * size;
        }

        public String name() {
            return "cube/" + super.name();
        }
    }

    static class Counter {
        private int count;
        private long total = 100L;
        int limit = 3;

        void add(int n) {
            count++;
            total += n;
        }

        public boolean equals(Object o) {
            return o instanceof Counter && ((Counter) o).count == count;
        }

        public int hashCode() {
            return count;
        }
    }

    class Inner {
        int value() {
            return field * 2;
        }
    }

    int field = 21;

    int innerValue() {
        return new Inner().value();
    }

    static class Lazy {
        static {
            log.append("Lazy.static ");
        }

        static final int CONSTANT = 5;
        static int counter = 7;
    }

    public static void main(String[] args) {
        log.append("main ");
        Shape s = new Square(3);
        System.out.println(log);
        log.setLength(0);
        Shape c = new Cube(2);
        System.out.println(log);
        System.out.println(s + " " + c + " " + s.area() + " " + ((Solid) c).volume() + " " + Square.made + " " + Shape.PI);
        Named n = (Named) c;
        System.out.println(n.name() + " " + ((Base) c).name() + " " + Base.kind());
        System.out.println((s instanceof Solid) + " " + (c instanceof Solid) + " " + (c instanceof Square) + " " + (s instanceof Named));
        try {
            Solid bad = (Solid) s;
            System.out.println(bad);
        } catch (ClassCastException e) {
            System.out.println("caught " + e.getClass().getName());
        }
        Counter a = new Counter();
        Counter b = new Counter();
        a.add(5);
        System.out.println(a.equals(b) + " " + a.total + " " + a.limit + " " + a.hashCode());
        b.add(1);
        System.out.println(a.equals(b) + " " + b.total);
        System.out.println(new Classes().innerValue());
        log.setLength(0);
        int k = Lazy.CONSTANT;
        log.append("after constant ");
        k += Lazy.counter;
        System.out.println(log + "" + k);
        Object anon = new Object() {
            public String toString() {
                return "anonymous";
            }
        };
        System.out.println(anon + " " + anon.getClass().getName() + " " + c.getClass().getName() + " " + c.getClass().getSuperclass().getName());
        Runnable r = new Runnable() {
            public void run() {
                System.out.println("run through interface");
            }
        };
        r.run();
        Object x = new Integer(4);
        System.out.println(x.equals(4) + " " + x.hashCode() + " " + new Long(1L << 40).hashCode() + " " + Boolean.TRUE.hashCode());
        System.out.println(Shape.class.getName() + " " + Shape.class.isInterface() + " " + int[].class.isArray() + " " + String.class.isInstance("s"));
        try {
            Class<?> k2 = Class.forName("Classes$Cube");
            System.out.println(k2.getName() + " " + Shape.class.isAssignableFrom(k2));
            Class.forName("no.such.Klass");
        } catch (ClassNotFoundException e) {
            System.out.println("caught " + e.getClass().getName());
        }
    }
}
