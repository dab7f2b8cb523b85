// Local and anonymous classes: captured final locals and parameters, the outer instance beside
// captured values, anonymous classes with constructor arguments, classes nested in local
// classes, and local classes in static methods.
class Main {
    private int base = 100;

    interface Counter {
        int next();
    }

    static abstract class Shape {
        String name;

        Shape(String name) {
            this.name = name;
        }

        abstract double area();

        String describe() {
            return name + " " + area();
        }
    }

    Counter counterFrom(final int start, final int step) {
        class Stepper implements Counter {
            int current = start;

            public int next() {
                int v = current;
                current += step;
                return v + base;
            }
        }
        return new Stepper();
    }

    Counter anonymous(final String prefix) {
        final int offset = prefix.length();
        return new Counter() {
            int calls;

            public int next() {
                calls++;
                return base + offset * 10 + calls;
            }
        };
    }

    static Shape square(final double side) {
        return new Shape("square") {
            double area() {
                return side * side;
            }
        };
    }

    String nestedLocal(final String word) {
        class Outer1 {
            String wrap() {
                Object o = new Object() {
                    public String toString() {
                        return "[" + word + base + "]";
                    }
                };
                return o.toString();
            }
        }
        return new Outer1().wrap();
    }

    class Member {
        final int factor = 3;

        Counter inMember(final int add) {
            return new Counter() {
                public int next() {
                    return add * factor + base;
                }
            };
        }
    }

    static int sumWithLocal(final int[] values) {
        class Summer {
            int sum() {
                int s = 0;
                for (int i = 0; i < values.length; i++) {
                    s += values[i];
                }
                return s;
            }
        }
        return new Summer().sum();
    }

    public static void main(String[] args) {
        Main m = new Main();
        Counter c = m.counterFrom(5, 3);
        System.out.println(c.next() + " " + c.next() + " " + c.next());
        Counter a = m.anonymous("abc");
        System.out.println(a.next() + " " + a.next());
        System.out.println(square(1.5).describe());
        System.out.println(m.nestedLocal("w"));
        m.base = 7;
        System.out.println(m.new Member().inMember(2).next());
        System.out.println(sumWithLocal(new int[] {1, 2, 3, 4}));
        final String[] box = {"x"};
        Runnable r = new Runnable() {
            public void run() {
                box[0] = box[0] + "y";
            }
        };
        r.run();
        r.run();
        System.out.println(box[0]);
    }
}
