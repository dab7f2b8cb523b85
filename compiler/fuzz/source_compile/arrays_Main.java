// Arrays: creation of every element kind, multi-dimensional and partial dimensions,
// initialisers with conversions, indexing, length, clone and compound element updates.
class Main {
    static int[] squares(int n) {
        int[] a = new int[n];
        for (int i = 0; i < a.length; i++) {
            a[i] = i * i;
        }
        return a;
    }

    static long sum(long[] a) {
        long s = 0;
        for (int i = 0; i < a.length; i++) {
            s += a[i];
        }
        return s;
    }

    static String show(int[] a) {
        StringBuffer sb = new StringBuffer("[");
        for (int i = 0; i < a.length; i++) {
            if (i > 0) sb.append(',');
            sb.append(a[i]);
        }
        return sb.append(']').toString();
    }

    public static void main(String[] args) {
        System.out.println(show(squares(6)));
        boolean[] flags = new boolean[2];
        char[] chars = new char[3];
        float[] floats = new float[2];
        double[] doubles = new double[2];
        byte[] bytes = new byte[2];
        short[] shorts = new short[2];
        long[] longs = {1, 2L, 'a', (byte) 4};
        flags[1] = true;
        chars[0] = 'x';
        chars[1] = (char) (chars[0] + 1);
        floats[0] = 1.5f;
        doubles[1] = floats[0] * 2;
        bytes[0] = (byte) 200;
        shorts[1] = (short) 40000;
        System.out.println(flags[0] + " " + flags[1] + " " + chars[0] + chars[1] + " " + floats[0]);
        System.out.println(doubles[1] + " " + bytes[0] + " " + shorts[1] + " " + sum(longs));
        int[][] grid = new int[3][4];
        for (int i = 0; i < 3; i++) {
            for (int j = 0; j < 4; j++) {
                grid[i][j] = i * 10 + j;
            }
        }
        System.out.println(grid.length + " " + grid[0].length + " " + grid[2][3] + " " + show(grid[1]));
        int[][] ragged = new int[3][];
        for (int i = 0; i < ragged.length; i++) {
            ragged[i] = new int[i + 1];
            ragged[i][i] = i + 1;
        }
        System.out.println(show(ragged[0]) + show(ragged[1]) + show(ragged[2]));
        String[][][] cube = new String[2][2][2];
        cube[1][1][1] = "deep";
        System.out.println(cube[1][1][1] + " " + cube[0][0][0]);
        int[][] table = {{1, 2, 3}, {4}, {}};
        System.out.println(table.length + " " + table[0][2] + " " + table[1][0] + " " + table[2].length);
        String[] words = new String[] {"alpha", "beta", null};
        Object[] objects = {"s", new Integer(3), words};
        System.out.println(words[0] + words[1] + words[2] + " " + objects.length + " " + objects[1]);
        double[] ds = {1, 2.5f, 'A'};
        System.out.println(ds[0] + " " + ds[1] + " " + ds[2]);
        int[] counts = new int[4];
        counts[2] += 5;
        counts[2]++;
        ++counts[3];
        counts[1] = counts[2] = 9;
        System.out.println(show(counts));
        int[] copy = (int[]) counts.clone();
        copy[0] = 42;
        System.out.println(show(copy) + " " + show(counts));
        char[] hello = {'h', 'i'};
        System.out.println(new String(hello) + " " + hello.length);
        long[][] big = new long[2][3];
        big[1][2] = 1L << 40;
        System.out.println(big[1][2] + " " + sum(big[1]));
        try {
            int[] small = new int[1];
            small[2] = 1;
        } catch (ArrayIndexOutOfBoundsException e) {
            System.out.println("caught index");
        }
        try {
            int[] negative = new int[-1];
            System.out.println(negative.length);
        } catch (NegativeArraySizeException e) {
            System.out.println("caught negative");
        }
        Object o = new int[2][2];
        System.out.println(o instanceof int[][]);
    }
}
