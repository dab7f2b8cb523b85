// Arrays of every element type, multi-dimensional arrays, copies and their exceptions.
public class ArrayOps {
    static String show(int[] a) {
        StringBuilder sb = new StringBuilder("[");
        for (int i = 0; i < a.length; i++)
            sb.append(i > 0 ? "," : "").append(a[i]);
        return sb.append("]").toString();
    }

    public static void main(String[] args) {
        boolean[] z = new boolean[2];
        byte[] b = new byte[3];
        char[] c = new char[2];
        short[] s = new short[2];
        long[] l = new long[2];
        float[] f = new float[2];
        double[] d = new double[2];
        Object[] o = new Object[2];
        z[1] = true;
        b[0] = (byte) 255;
        b[1] = 127;
        b[2] = (byte) (b[0] + b[1]);
        c[0] = 'x';
        c[1] = (char) 65535;
        s[0] = (short) 65535;
        l[1] = Long.MIN_VALUE;
        f[0] = 1.25f;
        d[1] = -0.5;
        System.out.println(z[0] + " " + z[1] + " " + b[0] + " " + b[2] + " " + c[0] + (int) c[1] + " " + s[0] + " " + l[1] + " " + f[0] + " " + d[1] + " " + o[0]);
        int[][] grid = new int[3][4];
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 4; j++)
                grid[i][j] = i * 10 + j;
        System.out.println(show(grid[2]) + " " + grid.length + " " + grid[0].length);
        int[][][] cube = new int[2][3][];
        System.out.println(cube[1][2] + " " + cube[1].length);
        long[][] ragged = {{1}, {2, 3}, {}};
        System.out.println(ragged[1][1] + " " + ragged[2].length);
        int[] src = {1, 2, 3, 4, 5, 6, 7, 8};
        int[] copy = src.clone();
        System.arraycopy(src, 0, src, 2, 5);
        System.out.println(show(src) + " " + show(copy) + " " + (copy != src));
        System.arraycopy(copy, 3, copy, 1, 4);
        System.out.println(show(copy));
        String[] names = {"a", "b", "c"};
        Object[] objs = names;
        try {
            objs[0] = Integer.valueOf(1);
        } catch (ArrayStoreException e) {
            System.out.println("caught " + e.getClass().getName());
        }
        try {
            System.arraycopy(new int[1], 0, new long[1], 0, 1);
        } catch (ArrayStoreException e) {
            System.out.println("caught " + e.getClass().getName());
        }
        try {
            System.arraycopy(src, 5, copy, 0, 4);
        } catch (ArrayIndexOutOfBoundsException e) {
            System.out.println("caught " + e.getClass().getName());
        }
        try {
            int[] neg = new int[-1];
            System.out.println(neg.length);
        } catch (NegativeArraySizeException e) {
            System.out.println("caught " + e.getClass().getName());
        }
        try {
            int[] none = null;
            System.out.println(none.length);
        } catch (NullPointerException e) {
            System.out.println("caught " + e.getClass().getName());
        }
        try {
            d[2] = 1.0;
        } catch (ArrayIndexOutOfBoundsException e) {
            System.out.println("caught " + e.getClass().getName());
        }
        Object arr = new String[0][];
        System.out.println((arr instanceof Object[]) + " " + (arr instanceof String[][]) + " " + (arr instanceof Cloneable) + " " + (arr instanceof java.io.Serializable) + " " + (arr instanceof Integer[][]));
        System.out.println(new int[0].getClass().getName() + " " + names.getClass().getName() + " " + grid.getClass().getName() + " " + new boolean[1][1].getClass().getName());
        int sum = 0;
        for (int v : src)
            sum += v;
        char[] word = {'j', 'a', 'v', 'a'};
        System.out.println(sum + " " + new String(word) + " " + word.length);
    }
}
