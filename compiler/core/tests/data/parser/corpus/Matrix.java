// Matrices: multi-dimensional arrays, initializers, class literals, interfaces with constants,
// cloning and exceptions.
package corpus.matrix;

import java.io.Serializable;

public class Matrix implements Cloneable, Serializable {
    public static final Class ELEMENT = double.class;
    static final Class[] TYPES = {int.class, int[].class, double[][].class, Matrix.class, Matrix[].class, void.class};

    private double[][] cells;
    private transient int hash;
    private volatile boolean dirty;

    public Matrix(int rows, int cols) {
        if (rows <= 0 || cols <= 0) throw new IllegalArgumentException(rows + "x" + cols);
        cells = new double[rows][cols];
    }

    public Matrix(double[][] cells) {
        this(cells.length, cells[0].length);
        for (int i = 0; i < cells.length; i++)
            for (int j = 0; j < cells[i].length; j++) this.cells[i][j] = cells[i][j];
    }

    public static Matrix identity(int n) {
        Matrix m = new Matrix(n, n);
        for (int i = 0; i < n; i++) m.cells[i][i] = 1;
        return m;
    }

    public int rows() { return cells.length; }

    public int cols() { return cells[0].length; }

    public Matrix times(Matrix o) {
        if (cols() != o.rows()) throw new ArithmeticException("shapes differ");
        Matrix r = new Matrix(rows(), o.cols());
        for (int i = 0; i < rows(); i++) {
            for (int j = 0; j < o.cols(); j++) {
                double sum = 0.0;
                for (int k = 0; k < cols(); k++) sum += cells[i][k] * o.cells[k][j];
                r.cells[i][j] = sum;
            }
        }
        return r;
    }

    public synchronized Object clone() {
        try {
            Matrix m = (Matrix) super.clone();
            m.cells = (double[][]) cells.clone();
            for (int i = 0; i < cells.length; i++) m.cells[i] = (double[]) cells[i].clone();
            return m;
        } catch (CloneNotSupportedException e) {
            throw new InternalError(e.toString());
        }
    }

    public boolean equals(Object o) {
        if (!(o instanceof Matrix)) return false;
        Matrix m = (Matrix) o;
        if (m.rows() != rows() || m.cols() != cols()) return false;
        for (int i = 0; i < rows(); i++)
            for (int j = 0; j < cols(); j++)
                if (Double.doubleToLongBits(cells[i][j]) != Double.doubleToLongBits(m.cells[i][j])) return false;
        return true;
    }

    public int hashCode() {
        if (hash == 0) {
            long bits = 17L;
            for (int i = 0; i < rows(); i++)
                for (int j = 0; j < cols(); j++) bits = bits * 31 + Double.doubleToLongBits(cells[i][j]);
            hash = (int) (bits ^ bits >>> 32);
        }
        return hash;
    }

    public String toString() {
        StringBuffer b = new StringBuffer();
        for (int i = 0; i < rows(); i++) {
            b.append(i == 0 ? "[" : " ");
            for (int j = 0; j < cols(); j++) b.append(j == 0 ? "" : ", ").append(cells[i][j]);
            b.append(i == rows() - 1 ? "]" : "\n");
        }
        return b.toString();
    }

    static int[][] triangle(int n) {
        int[][] t = new int[n][];
        for (int i = 0; i < n; i++) {
            t[i] = new int[i + 1];
            t[i][0] = t[i][i] = 1;
            for (int j = 1; j < i; j++) t[i][j] = t[i - 1][j - 1] + t[i - 1][j];
        }
        return t;
    }

    public static void main(String[] args) {
        Matrix a = new Matrix(new double[][] {{1, 2}, {3, 4}});
        Matrix b = new Matrix(new double[][] {{0, 1}, {1, 0},});
        System.out.println(a.times(b));
        System.out.println(a.times(identity(2)).equals(a) + " " + a.equals(a.clone()) + " " + (a.hashCode() == ((Matrix) a.clone()).hashCode()));
        int[][] t = triangle(6);
        System.out.println(t[5][2] + " " + t.length + " " + t[5].length);
        long[][][] cube = new long[2][3][4];
        cube[1][2][3] = 0x7fffffffffffffffL;
        Object[] objs = new Object[] {a, "s", new int[0], null};
        System.out.println(cube[1][2][3] + " " + objs.length + " " + TYPES.length + " " + ELEMENT);
        try {
            new Matrix(0, 1);
        } catch (IllegalArgumentException e) {
            System.out.println("bad shape " + e.getMessage());
        }
    }
}
