// A growable text for one thread; string concatenation builds on it.
package java.lang;

public final class StringBuilder extends AbstractStringBuilder implements java.io.Serializable {
    public StringBuilder() {
        super(16);
    }

    public StringBuilder(int capacity) {
        super(capacity);
    }

    public StringBuilder(String s) {
        super(s.length() + 16);
        put(s);
    }

    public StringBuilder append(Object o) {
        put(String.valueOf(o));
        return this;
    }

    public StringBuilder append(String s) {
        put(s);
        return this;
    }

    public StringBuilder append(CharSequence s) {
        put(s == null ? null : s.toString());
        return this;
    }

    public StringBuilder append(char[] s) {
        putChars(s, 0, s.length);
        return this;
    }

    public StringBuilder append(char[] s, int off, int len) {
        putChars(s, off, len);
        return this;
    }

    public StringBuilder append(boolean b) {
        put(String.valueOf(b));
        return this;
    }

    public StringBuilder append(char c) {
        putChar(c);
        return this;
    }

    public StringBuilder append(int i) {
        put(Integer.toString(i));
        return this;
    }

    public StringBuilder append(long l) {
        put(Long.toString(l));
        return this;
    }

    public StringBuilder append(float f) {
        put(Float.toString(f));
        return this;
    }

    public StringBuilder append(double d) {
        put(Double.toString(d));
        return this;
    }

    public StringBuilder insert(int offset, String s) {
        putAt(offset, s);
        return this;
    }

    public StringBuilder insert(int offset, char c) {
        putAt(offset, String.valueOf(c));
        return this;
    }

    public StringBuilder insert(int offset, int i) {
        putAt(offset, Integer.toString(i));
        return this;
    }

    public StringBuilder delete(int start, int end) {
        cut(start, end);
        return this;
    }

    public StringBuilder deleteCharAt(int index) {
        if (index < 0 || index >= count)
            throw new StringIndexOutOfBoundsException(index);
        cut(index, index + 1);
        return this;
    }

    public StringBuilder reverse() {
        turn();
        return this;
    }

    public String toString() {
        return new String(value, 0, count);
    }
}
