// Multiplication of two 120 x 120 double matrices, repeated.
public class MatMul {
    static void multiply(double[][] a, double[][] b, double[][] c) {
        int n = a.length;
        for (int i = 0; i < n; i++) {
            double[] ai = a[i], ci = c[i];
            for (int j = 0; j < n; j++) {
                double s = 0;
                for (int k = 0; k < n; k++) s += ai[k] * b[k][j];
                ci[j] = s;
            }
        }
    }

    public static void main(String[] args) {
        int rounds = args.length > 0 ? Integer.parseInt(args[0]) : 40;
        int n = 120;
        double[][] a = new double[n][n], b = new double[n][n], c = new double[n][n];
        for (int i = 0; i < n; i++)
            for (int j = 0; j < n; j++) {
                a[i][j] = (i * 7 + j) % 13 - 6;
                b[i][j] = (i + j * 5) % 11 - 5;
            }
        double sum = 0;
        for (int r = 0; r < rounds; r++) {
            multiply(a, b, c);
            sum += c[r % n][(r * 3) % n];
        }
        System.out.println("matmul " + (long) sum);
    }
}
