// Exhausting the object arena raises OutOfMemoryError, which the program can catch and go on.
public class Memory {
    public static void main(String[] args) {
        Object[] keep = new Object[100000];
        int made = 0;
        try {
            for (; made < keep.length; made++)
                keep[made] = new long[128 * 1024];
            System.out.println("arena never ran out");
        } catch (OutOfMemoryError e) {
            System.out.println("caught " + e.getClass().getName() + " after " + (made > 10 ? "many" : "few") + " blocks");
        }
        keep = null;
        try {
            int[] huge = new int[Integer.MAX_VALUE];
            System.out.println(huge.length);
        } catch (OutOfMemoryError e) {
            System.out.println("caught " + e.getClass().getName());
        }
    }
}
