// String concatenation: every operand kind, null, char arrays (their object string, not their
// characters), constants folded at compile time and compared by identity, += on strings.
class Main {
    static final String PREFIX = "v" + 1 + 'c' + 2L + 1.5f + 2.5 + true + (char) 65;
    static final String JOINED = PREFIX + "|" + (1 + 2) + (1 + "2") + ('a' + 'b') + ("" + 'a' + 'b');

    public static void main(String[] args) {
        System.out.println(PREFIX);
        System.out.println(JOINED);
        System.out.println(PREFIX == "v1c21.52.5trueA");
        System.out.println(JOINED == PREFIX + "|3" + "12" + 195 + "ab");
        String s = "x";
        String n = null;
        Object o = null;
        int i = -5;
        long l = 1L << 40;
        float f = 1e10f;
        double d = 1e-5;
        char c = 'q';
        boolean b = false;
        byte by = -128;
        short sh = 32767;
        System.out.println(s + i + l + f + d + c + b + by + sh);
        System.out.println(i + l + s + f + d);
        System.out.println(c + i + s + c + i);
        System.out.println(n + s + o + null + n);
        System.out.println(s + (i < 0) + (f > d) + !b);
        System.out.println(s + new Integer(7) + new StringBuffer("sb") + Boolean.TRUE);
        char[] chars = {'a', 'b', 'c'};
        String withArray = "x" + chars;
        System.out.println(withArray.startsWith("x[C@") + " " + (withArray.length() > 4));
        Object asObject = chars;
        System.out.println(("" + asObject).equals("" + chars));
        System.out.println(String.valueOf(chars) + new String(chars, 1, 2));
        int[] ints = {1};
        System.out.println(("" + ints).startsWith("[I@"));
        String acc = "";
        for (int k = 0; k < 5; k++) {
            acc += k;
            acc += ',';
        }
        acc += null;
        acc += 1.0f;
        System.out.println(acc);
        String[] parts = {"p"};
        parts[0] += "q" + parts[0];
        System.out.println(parts[0]);
        System.out.println("" + Long.MIN_VALUE + Integer.MIN_VALUE + Double.MIN_VALUE + Float.MAX_VALUE);
        System.out.println("\u00e9\u4e2d" + '\u00ff' + "\t|");
    }
}
