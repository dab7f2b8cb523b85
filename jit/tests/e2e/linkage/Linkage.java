// Linkage errors at the first execution of compiled code written against older classes: each
// raised where the instruction runs, again at every later run, and a long static read through a
// site that patches both of its words.
// hot: attempt(I)Ljava/lang/String;
public class Linkage {
    static String attempt(int which) {
        try {
            switch (which) {
                case 0: return "count " + LinkCaller.staticCount();
                case 1: return "twice " + LinkCaller.callTwice(new Lib());
                case 2: LinkCaller.storeLimit(new Lib()); return "stored";
                case 3: return "made " + LinkCaller.make();
                case 4: return "cast " + LinkCaller.cast("text");
                default: return "wide " + Long.toHexString(LinkCaller.wide());
            }
        } catch (LinkageError e) {
            return which + ": " + e.getClass().getName();
        }
    }

    public static void main(String[] args) {
        for (int round = 0; round < 3; round++)
            for (int which = 0; which <= 5; which++) System.out.println(attempt(which));
    }
}

// The classes as they are now; LinkCaller (LinkCaller.j) was written against older versions.
class Lib {
    int count = 7;             // an instance field now (LinkCaller reads it as static)
    final int limit = 3;       // final (LinkCaller stores into it)
    static long wide = 0x123456789ABCDEFL;

    static int twice(int x) {  // a static method now (LinkCaller calls it virtually)
        return 2 * x;
    }

    static {
        System.out.println("Lib initialised");
    }
}

// Abstract now; LinkCaller creates it with new.
abstract class Shape {
    abstract int area();
}
