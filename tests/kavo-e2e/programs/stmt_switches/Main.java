// switch: dense labels (tableswitch), sparse ones (lookupswitch), negative and char labels,
// fall-through, a default in the middle, no default, only a default, an empty switch, nested
// switches and switches inside loops.
public class Main {
    static final int TEN = 10;

    static void dense(int x) {
        switch (x) {
        case 1:
            System.out.println("one");
            break;
        case 2:
            System.out.println("two");
        default:
            System.out.println("default");
            break;
        case 3:
            System.out.println("three");
        case 5:
            System.out.println("five");
            break;
        case -1:
            System.out.println("minus one");
        }
    }

    static int sparse(int x) {
        switch (x) {
        case 1000000:
            return 1;
        case -70000:
            return 2;
        case 7:
            return 3;
        case TEN:
            return 4;
        case 2147483647:
            return 5;
        case -2147483648:
            return 6;
        }
        return 0;
    }

    static int chars(char c) {
        int r;
        switch (c) {
        case 'a':
        case 'e':
        case 'i':
        case 'o':
        case 'u':
            r = 1;
            break;
        case ' ':
            r = 2;
            break;
        default:
            r = 0;
        }
        return r;
    }

    static int onlyDefault(int x) {
        switch (x) {
        default:
            x = x * 2;
        }
        switch (x) {
        }
        return x;
    }

    static int nested(int a, int b) {
        switch (a) {
        case 0:
            switch (b) {
            case 0:
                return 0;
            case 1:
                break;
            default:
                return 2;
            }
            return 1;
        case 1:
            return 10 + b;
        }
        return -1;
    }

    static int inLoop(int n) {
        int count = 0;
        for (int i = 0; i < n; i++) {
            switch (i % 4) {
            case 0:
                continue;
            case 1:
                count += 10;
                break;
            case 2:
                count += 100;
            case 3:
                count += 1;
            }
            count++;
        }
        return count;
    }

    public static void main(String[] args) {
        for (int i = -2; i <= 6; i++)
            dense(i);
        System.out.println(sparse(1000000));
        System.out.println(sparse(-70000));
        System.out.println(sparse(7));
        System.out.println(sparse(10));
        System.out.println(sparse(2147483647));
        System.out.println(sparse(-2147483648));
        System.out.println(sparse(8));
        System.out.println(chars('a'));
        System.out.println(chars('u'));
        System.out.println(chars(' '));
        System.out.println(chars('z'));
        System.out.println(onlyDefault(21));
        System.out.println(nested(0, 0));
        System.out.println(nested(0, 1));
        System.out.println(nested(0, 5));
        System.out.println(nested(1, 5));
        System.out.println(nested(3, 5));
        System.out.println(inLoop(11));
    }
}
