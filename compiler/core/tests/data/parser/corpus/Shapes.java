// Geometric shapes: abstract classes, interfaces, initializers, arrays and a switch.
package corpus.shapes;

import java.util.Vector;
import java.util.Enumeration;

interface Measurable {
    double PI_APPROX = 3.14159;

    double area();

    double perimeter();
}

interface Named extends Measurable {
    String name();
}

abstract class Shape implements Named {
    private static int created;
    protected final int id;

    static {
        created = 0;
    }

    {
        id = ++created;
    }

    public abstract double area();

    public abstract double perimeter();

    public String name() {
        return getClass().getName() + "#" + id;
    }

    public String toString() {
        return name() + " area=" + area() + " perimeter=" + perimeter();
    }

    static int count() {
        return created;
    }
}

class Circle extends Shape {
    private double r;

    Circle(double r) {
        this.r = r;
    }

    public double area() {
        return Math.PI * r * r;
    }

    public double perimeter() {
        return 2 * Math.PI * r;
    }
}

class Rect extends Shape {
    protected double w, h;

    Rect(double w, double h) {
        super();
        this.w = w;
        this.h = h;
    }

    public double area() {
        return w * h;
    }

    public double perimeter() {
        return 2 * (w + h);
    }
}

final class Square extends Rect {
    Square(double side) {
        super(side, side);
    }

    public String name() {
        return "square of side " + w;
    }
}

public class Shapes {
    static final int CIRCLE = 0, RECT = 1, SQUARE = 2;

    static Shape make(int kind, double a, double b) {
        switch (kind) {
            case CIRCLE:
                return new Circle(a);
            case RECT:
                return new Rect(a, b);
            case SQUARE:
                return new Square(a);
            default:
                throw new IllegalArgumentException("kind " + kind);
        }
    }

    public static void main(String[] args) {
        int[] kinds = {CIRCLE, RECT, SQUARE, RECT};
        double[][] sizes = {{1.0, 0}, {2, 3}, {4, 0}, {0.5, .25}};
        Vector all = new Vector();
        for (int i = 0; i < kinds.length; i++) {
            all.addElement(make(kinds[i], sizes[i][0], sizes[i][1]));
        }
        double total = 0;
        for (Enumeration e = all.elements(); e.hasMoreElements();) {
            Shape s = (Shape) e.nextElement();
            total += s.area();
            System.out.println(s);
            if (s instanceof Square) System.out.println("  (a square)");
            else if (s instanceof Rect && !(s instanceof Square)) System.out.println("  (a rect)");
        }
        Measurable biggest = null;
        for (int i = 0; i < all.size(); ++i) {
            Measurable m = (Measurable) all.elementAt(i);
            if (biggest == null || m.area() > biggest.area()) biggest = m;
        }
        System.out.println("total " + total + ", shapes " + Shape.count() + ", biggest " + biggest);
    }
}
