// A small expression calculator: every operator, casts, conditionals and compound assignments.
package corpus.calc;

public class Calculator {
    private final String text;
    private int at;

    public Calculator(String text) {
        this.text = text;
    }

    static class SyntaxError extends RuntimeException {
        final int where;

        SyntaxError(String what, int where) {
            super(what + " at " + where);
            this.where = where;
        }
    }

    private char peek() {
        while (at < text.length() && text.charAt(at) == ' ') at++;
        return at < text.length() ? text.charAt(at) : (char) 0;
    }

    long expression() {
        long v = term();
        for (char c = peek(); c == '+' || c == '-' || c == '|' || c == '^'; c = peek()) {
            at++;
            long r = term();
            switch (c) {
                case '+': v += r; break;
                case '-': v -= r; break;
                case '|': v |= r; break;
                default: v ^= r;
            }
        }
        return v;
    }

    long term() {
        long v = factor();
        for (;;) {
            char c = peek();
            if (c == '*') { at++; v *= factor(); }
            else if (c == '/' || c == '%') {
                at++;
                long d = factor();
                if (d == 0) throw new SyntaxError("division by zero", at);
                v = c == '/' ? v / d : v % d;
            } else if (c == '&') { at++; v &= factor(); }
            else if (c == '<' && at + 1 < text.length() && text.charAt(at + 1) == '<') { at += 2; v <<= factor(); }
            else if (c == '>' && at + 2 < text.length() && text.charAt(at + 1) == '>' && text.charAt(at + 2) == '>') {
                at += 3;
                v >>>= factor();
            } else if (c == '>' && at + 1 < text.length() && text.charAt(at + 1) == '>') { at += 2; v >>= factor(); }
            else return v;
        }
    }

    long factor() {
        char c = peek();
        if (c == '-') { at++; return -factor(); }
        if (c == '~') { at++; return ~factor(); }
        if (c == '+') { at++; return +factor(); }
        if (c == '(') {
            at++;
            long v = expression();
            if (peek() != ')') throw new SyntaxError("')' expected", at);
            at++;
            return v;
        }
        int start = at;
        long v = 0;
        int radix = 10;
        if (c == '0' && at + 1 < text.length() && (text.charAt(at + 1) == 'x' || text.charAt(at + 1) == 'X')) {
            radix = 16;
            at += 2;
        }
        while (at < text.length() && Character.digit(text.charAt(at), radix) >= 0) {
            v = v * radix + Character.digit(text.charAt(at++), radix);
        }
        if (at == start) throw new SyntaxError("number expected", at);
        return v;
    }

    static String describe(long v) {
        int low = (int) v;
        short s = (short) low;
        byte b = (byte) s;
        float f = (float) v / 3.0f;
        double d = v * 1e-3 + 2.5e+1 - 0.5E-1;
        boolean even = (v & 1L) == 0L, small = v > -128 && v < 128 ? true : false;
        Object o = small ? (Object) new Byte(b) : (Object) new Long(v);
        return v + " int=" + low + " short=" + s + " byte=" + b + " f=" + f + " d=" + d
                + (even ? " even" : " odd") + (o instanceof Byte ? " small" : "")
                + " bits=" + Long.toBinaryString(v >>> 60 | v << 4 >> 4) + " hex=0x" + Long.toHexString(0xFFL & v)
                + " oct=" + 017 + " not=" + !(v != 0 && v >= 1 || v <= -1);
    }

    public static void main(String[] args) {
        String[] inputs = {"1 + 2 * 3", "(1 + 2) * 3", "-4 / 2 % 3", "0xff & 15 | 256", "1 << 10 >> 2", "-1 >>> 60", "7 ^ ~2", "2 / 0", "(1"};
        for (int i = 0; i < inputs.length; i++) {
            try {
                long v = new Calculator(inputs[i]).expression();
                System.out.println(inputs[i] + " = " + describe(v));
            } catch (SyntaxError e) {
                System.out.println(inputs[i] + ": " + e.getMessage() + " (" + e.where + ")");
            }
        }
        int x = 5;
        x += 3; x -= 1; x *= 2; x /= 3; x %= 5; x <<= 2; x >>= 1; x >>>= 0; x &= 7; x |= 8; x ^= 3;
        int y = x++ + ++x - x-- - --x;
        System.out.println(x + " " + y + " " + (x > y ? x : y) + " " + (char) ('a' + x % 26));
        System.out.println(-2147483648 + " " + -9223372036854775808L + " " + 2147483647 + " " + 1.0f / 3 + " " + 1e300 * 10);
    }
}
