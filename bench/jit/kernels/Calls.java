// Static, virtual and interface calls of small methods in a loop; the virtual and interface call
// sites see two receiver classes.
public class Calls {
    interface Step {
        int step(int x);
    }

    static class Add implements Step {
        int k = 3;

        public int step(int x) {
            return x + k;
        }

        int twice(int x) {
            return x * 2 + k;
        }
    }

    static class Xor extends Add {
        public int step(int x) {
            return x ^ k;
        }

        int twice(int x) {
            return x * 2 - k;
        }
    }

    static int plain(int x, int y) {
        return x * 31 + y;
    }

    static int statics(int n) {
        int h = 0;
        for (int i = 0; i < n; i++) h = plain(h, i);
        return h;
    }

    static int virtuals(Add[] objects, int n) {
        int h = 0;
        for (int i = 0; i < n; i++) h += objects[i & 1].twice(i);
        return h;
    }

    static int interfaces(Step[] steps, int n) {
        int h = 0;
        for (int i = 0; i < n; i++) h = steps[i & 1].step(h);
        return h;
    }

    public static void main(String[] args) {
        int n = args.length > 0 ? Integer.parseInt(args[0]) : 20000000;
        Add[] objects = {new Add(), new Xor()};
        Step[] steps = {new Add(), new Xor()};
        System.out.println("calls " + statics(n) + " " + virtuals(objects, n) + " " + interfaces(steps, n));
    }
}
