// The program the Java session test debugs; the markers name the lines the test stops on.
public class JavaSession {
    static int counter = 7;
    int x = 3;
    Object arr = new int[3];

    public static void main(String[] args) throws Exception {
        int n = 5; // @first
        byte b = -1; // @byte
        JavaSession s = new JavaSession(); // @object
        String text = "tab\there \u00e9"; // @text
        int big = Worker.spin(); // @spin
        int r = Worker.busy(n); // @call
        Thread t = new Thread(new Worker(), "second"); // @thread
        t.start();
        t.join();
        System.out.println("n=" + n + " b=" + b + " r=" + r + " big=" + big + " " + s.x + text.length()); // @print
        System.exit(n); // @exit
    }
}
