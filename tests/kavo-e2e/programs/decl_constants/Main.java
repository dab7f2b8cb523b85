// Compile-time constants: static and instance finals of every type, constants used before their
// declaration and from another class, and final instance fields read through reflection.
class Limits {
    static final int BIG = Main.SMALL * 1000;
    static final String NAME = "limits";
}

public class Main {
    static final int SMALL = 7;
    static final long L = 1L << 40;
    static final float F = 1.5f;
    static final double D = 2.25;
    static final char C = 'k';
    static final boolean B = true;
    static final byte BY = -3;
    static final short SH = 300;
    static final String S = "con" + "stant";
    static final int EARLY = Main.LATE + 1;
    static final int LATE = 41;

    final int instanceConstant = 12;
    final String instanceText = "text";
    final int blank;

    Main() {
        blank = instanceConstant + 1;
    }

    public static void main(String[] args) throws Exception {
        System.out.println(SMALL + " " + L + " " + F + " " + D + " " + C + " " + B);
        System.out.println(BY + " " + SH + " " + S + " " + EARLY + " " + LATE);
        System.out.println(Limits.BIG + " " + Limits.NAME);
        Main m = new Main();
        System.out.println(m.instanceConstant + " " + m.instanceText + " " + m.blank);
        System.out.println(m.getClass().getDeclaredField("instanceConstant").getInt(m));
        System.out.println(m.getClass().getDeclaredField("instanceText").get(m));
        switch (args.length) {
            case SMALL:
                System.out.println("seven");
                break;
            default:
                System.out.println("other");
        }
    }
}
