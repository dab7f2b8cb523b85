// Throws an exception nobody catches after catching one itself.
public class Uncaught {
    public static void main(String[] args) {
        try {
            throw new IllegalStateException("caught"); // @caught
        } catch (IllegalStateException e) {
            System.out.println("caught it");
        }
        int[] a = new int[1];
        System.out.println(a[2]); // @uncaught
    }
}
