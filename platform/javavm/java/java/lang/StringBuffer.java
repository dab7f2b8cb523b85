// A thread-safe growable text: every operation holds the buffer's monitor.
package java.lang;

public final class StringBuffer extends AbstractStringBuilder implements java.io.Serializable {
    public StringBuffer() {
        super(16);
    }

    public StringBuffer(int capacity) {
        super(capacity);
    }

    public StringBuffer(String s) {
        super(s.length() + 16);
        put(s);
    }

    public synchronized StringBuffer append(Object o) {
        put(String.valueOf(o));
        return this;
    }

    public synchronized StringBuffer append(String s) {
        put(s);
        return this;
    }

    public synchronized StringBuffer append(CharSequence s) {
        put(s == null ? null : s.toString());
        return this;
    }

    public synchronized StringBuffer append(char[] s) {
        putChars(s, 0, s.length);
        return this;
    }

    public synchronized StringBuffer append(char[] s, int off, int len) {
        putChars(s, off, len);
        return this;
    }

    public synchronized StringBuffer append(boolean b) {
        put(String.valueOf(b));
        return this;
    }

    public synchronized StringBuffer append(char c) {
        putChar(c);
        return this;
    }

    public synchronized StringBuffer append(int i) {
        put(Integer.toString(i));
        return this;
    }

    public synchronized StringBuffer append(long l) {
        put(Long.toString(l));
        return this;
    }

    public synchronized StringBuffer append(float f) {
        put(Float.toString(f));
        return this;
    }

    public synchronized StringBuffer append(double d) {
        put(Double.toString(d));
        return this;
    }

    public synchronized StringBuffer insert(int offset, String s) {
        putAt(offset, s);
        return this;
    }

    public synchronized StringBuffer insert(int offset, char c) {
        putAt(offset, String.valueOf(c));
        return this;
    }

    public synchronized StringBuffer insert(int offset, int i) {
        putAt(offset, Integer.toString(i));
        return this;
    }

    public synchronized StringBuffer delete(int start, int end) {
        cut(start, end);
        return this;
    }

    public synchronized StringBuffer deleteCharAt(int index) {
        if (index < 0 || index >= count)
            throw new StringIndexOutOfBoundsException(index);
        cut(index, index + 1);
        return this;
    }

    public synchronized StringBuffer reverse() {
        turn();
        return this;
    }

    public synchronized String toString() {
        return new String(value, 0, count);
    }
}
