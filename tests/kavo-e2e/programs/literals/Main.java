// Literals, constants and class literals: every literal kind, constant fields used before and
// after their declaration and from another class, static and instance fields, T.class forms.
class Limits {
    static final int BIG = 1 << 20;
    static final String NAME = "limits";
    static final long WIDE = 0x7fffffffffL;
    static int counter = 3;
}

public class Main {
    static final int LATER = Main.EARLY + 1;
    static final int EARLY = 41;
    static final char LETTER = 'Z';
    static final double HALF = 0.5;
    static final boolean YES = true;
    static int instances;
    final String label;
    int value = 7;

    Main(String label) {
        this.label = label;
        instances++;
    }

    public static void main(String[] args) {
        System.out.println(0 + " " + -1 + " " + 5 + " " + 6 + " " + 127 + " " + 128 + " " + -128 + " " + -129);
        System.out.println(32767 + " " + 32768 + " " + -32768 + " " + -32769 + " " + 2147483647 + " " + -2147483648);
        System.out.println(0L + " " + 1L + " " + 2L + " " + 0x7fffffffffffffffL + " " + 077 + " " + 0xff);
        System.out.println(0.0f + " " + 1.0f + " " + 2.0f + " " + 3.5f + " " + -0.0f + " " + 1e10f);
        System.out.println(0.0 + " " + 1.0 + " " + 2.0 + " " + 1e-300 + " " + -0.0 + " " + 1.0 / 3);
        System.out.println('a' + " " + '\n' + "|" + '\u0041' + " " + (int) 'a' + " " + "tab\there");
        System.out.println("quote\"s" + " " + "back\\slash" + " " + "" + "empty" + " " + "\u00e9".length());
        System.out.println(LATER + " " + EARLY + " " + LETTER + " " + HALF + " " + YES);
        System.out.println(Limits.BIG + " " + Limits.NAME + " " + Limits.WIDE + " " + Limits.counter);
        Limits.counter += 2;
        System.out.println(Limits.counter);
        Main a = new Main("a");
        Main b = new Main("b");
        a.value = 9;
        System.out.println(a.label + a.value + " " + b.label + b.value + " " + instances + " " + Main.instances);
        System.out.println(int.class + " " + boolean.class + " " + void.class + " " + double.class);
        System.out.println(String.class + " " + Main.class.getName() + " " + Limits.class.getName());
        System.out.println(String[].class.getName() + " " + int[][].class.getName() + " " + Main[].class.getName());
        System.out.println(java.util.Vector.class.getName() + " " + (String.class == "x".getClass()));
        System.out.println(Integer.MAX_VALUE + " " + Long.MIN_VALUE + " " + (Character.MAX_VALUE + 0));
        System.out.println(java.io.File.separatorChar == '/' || java.io.File.separatorChar == '\\');
    }
}
