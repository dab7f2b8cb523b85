// The smallest program: a main method that prints a string.
public class Main {
    public static void main(String[] args) {
        System.out.println("Hello from kavo");
    }
}
