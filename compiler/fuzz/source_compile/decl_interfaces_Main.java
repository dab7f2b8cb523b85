// Interfaces, abstract classes and overriding: dispatch through interfaces and superclasses,
// super calls, abstract methods implemented by a subclass, interface constants.
interface Shape {
    int SIDES_UNKNOWN = -1;
    String name();
    int sides();
}

interface Scalable extends Shape {
    Shape scaled(int factor);
}

abstract class Base implements Scalable {
    protected int size;

    Base(int size) {
        this.size = size;
    }

    public String name() {
        return "base";
    }

    public abstract int area();

    public String toString() {
        return name() + "(" + size + ") sides=" + sides() + " area=" + area();
    }
}

class Square extends Base {
    Square(int size) {
        super(size);
    }

    public String name() {
        return "square";
    }

    public int sides() {
        return 4;
    }

    public int area() {
        return size * size;
    }

    public Shape scaled(int factor) {
        return new Square(size * factor);
    }
}

class Tile extends Square {
    Tile() {
        super(1);
    }

    public String name() {
        return "tile/" + super.name();
    }
}

class Blob extends Base {
    Blob(int size) {
        super(size);
    }

    public int sides() {
        return SIDES_UNKNOWN;
    }

    public int area() {
        return size;
    }

    public Shape scaled(int factor) {
        return this;
    }
}

class Main {
    static void show(Shape s) {
        System.out.println(s.name() + " " + s.sides());
    }

    public static void main(String[] args) {
        Base[] shapes = new Base[3];
        shapes[0] = new Square(3);
        shapes[1] = new Tile();
        shapes[2] = new Blob(5);
        for (int i = 0; i < shapes.length; i++) {
            System.out.println(shapes[i]);
            show(shapes[i]);
            Scalable sc = shapes[i];
            System.out.println(sc.scaled(2).toString());
        }
        Object o = new Tile();
        System.out.println(o instanceof Shape);
        System.out.println(o instanceof Scalable);
        System.out.println(Shape.SIDES_UNKNOWN);
    }
}
