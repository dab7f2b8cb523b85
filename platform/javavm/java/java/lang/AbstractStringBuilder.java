// The growable character buffer behind StringBuilder and StringBuffer.
package java.lang;

abstract class AbstractStringBuilder implements CharSequence {
    char[] value;
    int count;

    AbstractStringBuilder(int capacity) {
        value = new char[capacity];
    }

    public int length() {
        return count;
    }

    public int capacity() {
        return value.length;
    }

    public char charAt(int index) {
        if (index < 0 || index >= count)
            throw new StringIndexOutOfBoundsException(index);
        return value[index];
    }

    void ensure(int minimum) {
        if (minimum > value.length) {
            int n = Math.max(value.length * 2 + 2, minimum);
            char[] grown = new char[n];
            System.arraycopy(value, 0, grown, 0, count);
            value = grown;
        }
    }

    void put(String s) {
        if (s == null)
            s = "null";
        int n = s.length();
        ensure(count + n);
        s.getChars(0, n, value, count);
        count += n;
    }

    void putChar(char c) {
        ensure(count + 1);
        value[count++] = c;
    }

    void putChars(char[] s, int off, int len) {
        ensure(count + len);
        System.arraycopy(s, off, value, count, len);
        count += len;
    }

    void putAt(int index, String s) {
        if (index < 0 || index > count)
            throw new StringIndexOutOfBoundsException(index);
        if (s == null)
            s = "null";
        int n = s.length();
        ensure(count + n);
        System.arraycopy(value, index, value, index + n, count - index);
        s.getChars(0, n, value, index);
        count += n;
    }

    void cut(int start, int end) {
        if (end > count)
            end = count;
        if (start < 0 || start > end)
            throw new StringIndexOutOfBoundsException(start);
        System.arraycopy(value, end, value, start, count - end);
        count -= end - start;
    }

    void turn() {
        for (int i = 0, j = count - 1; i < j; i++, j--) {
            char t = value[i];
            value[i] = value[j];
            value[j] = t;
        }
    }

    public void setLength(int newLength) {
        if (newLength < 0)
            throw new StringIndexOutOfBoundsException(newLength);
        ensure(newLength);
        for (int i = count; i < newLength; i++)
            value[i] = 0;
        count = newLength;
    }

    public void setCharAt(int index, char ch) {
        if (index < 0 || index >= count)
            throw new StringIndexOutOfBoundsException(index);
        value[index] = ch;
    }

    public int indexOf(String str) {
        return toString().indexOf(str);
    }

    public String substring(int start, int end) {
        return toString().substring(start, end);
    }

    public String toString() {
        return new String(value, 0, count);
    }
}
