// The example that the README's first command compiles and runs.
public class Hello {
    public static void main(String[] args) {
        System.out.println("Hello from kavo");
    }
}
