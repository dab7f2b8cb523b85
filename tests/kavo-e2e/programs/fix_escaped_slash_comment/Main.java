// Slashes written as Unicode escapes start line comments like plain ones.
public class Main {
    public static void main(String[] args) {
        int x = 1; \u002f\u002f comment x = 2 }
        int y = 3; /\u002f another } comment
        \u002f\u002a block \u002a\u002f
        System.out.println(x + y);
    }
}
