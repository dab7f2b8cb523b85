// Loads and stores of int, long, byte and char arrays: a prefix sum, a histogram and a copy.
public class Arrays {
    static long work(int[] ints, long[] longs, byte[] bytes, char[] chars) {
        int n = ints.length;
        for (int i = 1; i < n; i++) ints[i] = ints[i - 1] + (i & 255);
        for (int i = 0; i < n; i++) longs[i & 1023] += ints[i];
        for (int i = 0; i < n; i++) bytes[i] = (byte) (ints[i] >> 3);
        for (int i = 0; i < n; i++) chars[i] = (char) (bytes[i] + 128);
        long h = 0;
        for (int i = 0; i < n; i++) h = h * 3 + chars[i] + longs[i & 1023];
        return h;
    }

    public static void main(String[] args) {
        int rounds = args.length > 0 ? Integer.parseInt(args[0]) : 40;
        int n = 200000;
        int[] ints = new int[n];
        long[] longs = new long[1024];
        byte[] bytes = new byte[n];
        char[] chars = new char[n];
        long sum = 0;
        for (int r = 0; r < rounds; r++) sum += work(ints, longs, bytes, chars);
        System.out.println("arrays " + sum);
    }
}
