// The char wrapper and character classification for Latin-1 text.
package java.lang;

public final class Character implements java.io.Serializable, Comparable<Character> {
    public static final char MIN_VALUE = '\u0000';
    public static final char MAX_VALUE = '\uffff';
    public static final int MIN_RADIX = 2;
    public static final int MAX_RADIX = 36;
    private static final Character[] cache = new Character[128];
    private final char value;

    public Character(char value) {
        this.value = value;
    }

    public static Character valueOf(char c) {
        if (c < 128) {
            Character r = cache[c];
            if (r == null)
                cache[c] = r = new Character(c);
            return r;
        }
        return new Character(c);
    }

    public char charValue() {
        return value;
    }

    public static boolean isDigit(char ch) {
        return ch >= '0' && ch <= '9';
    }

    public static boolean isLowerCase(char ch) {
        return ch >= 'a' && ch <= 'z' || ch >= '\u00df' && ch <= '\u00ff' && ch != '\u00f7';
    }

    public static boolean isUpperCase(char ch) {
        return ch >= 'A' && ch <= 'Z' || ch >= '\u00c0' && ch <= '\u00de' && ch != '\u00d7';
    }

    public static boolean isLetter(char ch) {
        return isLowerCase(ch) || isUpperCase(ch) || ch == '\u00aa' || ch == '\u00b5' || ch == '\u00ba';
    }

    public static boolean isLetterOrDigit(char ch) {
        return isLetter(ch) || isDigit(ch);
    }

    public static boolean isWhitespace(char ch) {
        return ch == ' ' || ch >= '\t' && ch <= '\r' || ch >= '\u001c' && ch <= '\u001f';
    }

    public static char toLowerCase(char ch) {
        return isUpperCase(ch) ? (char) (ch + 32) : ch;
    }

    public static char toUpperCase(char ch) {
        return isLowerCase(ch) && ch != '\u00df' && ch != '\u00ff' ? (char) (ch - 32) : ch;
    }

    public static int digit(char ch, int radix) {
        int d = ch >= '0' && ch <= '9' ? ch - '0'
                : ch >= 'a' && ch <= 'z' ? ch - 'a' + 10
                : ch >= 'A' && ch <= 'Z' ? ch - 'A' + 10 : -1;
        return radix >= MIN_RADIX && radix <= MAX_RADIX && d < radix ? d : -1;
    }

    public static char forDigit(int digit, int radix) {
        if (digit < 0 || digit >= radix || radix < MIN_RADIX || radix > MAX_RADIX)
            return '\0';
        return (char) (digit < 10 ? '0' + digit : 'a' + digit - 10);
    }

    public static String toString(char c) {
        return String.valueOf(c);
    }

    public String toString() {
        return String.valueOf(value);
    }

    public int hashCode() {
        return value;
    }

    public boolean equals(Object obj) {
        return obj instanceof Character && ((Character) obj).value == value;
    }

    public int compareTo(Character other) {
        return value - other.value;
    }
}
