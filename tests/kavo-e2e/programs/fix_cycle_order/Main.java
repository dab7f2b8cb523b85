// Classes whose supertypes are completed on demand across units, in the order that once gave a false cycle.
public class Main {
    public static void main(String[] args) {
        System.out.println(new p1.B().name() + " / " + p2.Use.c() + " / " + new p2.A().name());
    }
}
