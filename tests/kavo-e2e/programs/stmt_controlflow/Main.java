// Loops, labelled break and continue, do-while, post-increments as statements and for steps.
public class Main {
    static int nested(int limit) {
        int total = 0;
        outer:
        for (int i = 0; i < limit; i++) {
            int j = 0;
            while (true) {
                j++;
                if (j == 3)
                    continue outer;
                if (i == 4)
                    break outer;
                total = total * 3 + j;
                System.out.println(total);
            }
        }
        return total;
    }

    static int countDown(int n) {
        int steps = 0;
        do {
            n--;
            steps++;
        } while (n > 0);
        return steps;
    }

    static int twoVariables(int n) {
        int a, b;
        int sum = 0;
        for (a = 0, b = n; a < b; a++, b--)
            sum = sum + b - a;
        return sum;
    }

    static int search(int target) {
        int found = -1;
        rows:
        for (int r = 0; r < 5; r++) {
            cols:
            for (int c = 0; c < 5; c++) {
                if (c > r)
                    continue rows;
                if (r * c == target) {
                    found = r * 10 + c;
                    break rows;
                }
                if (c == 3)
                    break cols;
            }
        }
        return found;
    }

    static int labelledBlock(int k) {
        int r = 0;
        block: {
            if (k < 0)
                break block;
            r = k * 2;
        }
        return r;
    }

    static int forEver(int k) {
        for (;;) {
            k++;
            if (k > 10)
                return k;
        }
    }

    public static void main(String[] args) {
        System.out.println(nested(10));
        System.out.println(countDown(5));
        System.out.println(countDown(-3));
        System.out.println(twoVariables(7));
        System.out.println(search(6));
        System.out.println(search(100));
        System.out.println(labelledBlock(4));
        System.out.println(labelledBlock(-4));
        System.out.println(forEver(3));
        int i = 0;
        i++;
        i--;
        ++i;
        System.out.println(i);
    }
}
