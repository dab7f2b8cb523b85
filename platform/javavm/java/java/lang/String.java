// Immutable text; value, offset and count are the first three fields, as native code reads them.
package java.lang;

public final class String implements java.io.Serializable, Comparable<String>, CharSequence {
    private final char[] value;
    private final int offset;
    private final int count;
    private int hash;

    public String() {
        value = new char[0];
        offset = 0;
        count = 0;
    }

    public String(char[] chars) {
        this(chars, 0, chars.length);
    }

    public String(char[] chars, int offset, int count) {
        if (offset < 0 || count < 0 || offset > chars.length - count)
            throw new StringIndexOutOfBoundsException(offset < 0 ? offset : offset + count);
        value = new char[count];
        System.arraycopy(chars, offset, value, 0, count);
        this.offset = 0;
        this.count = count;
    }

    public String(String original) {
        value = original.value;
        offset = original.offset;
        count = original.count;
    }

    public String(byte[] bytes) {
        this(decodeUtf8(bytes));
    }

    public String(StringBuffer buffer) {
        this(buffer.toString());
    }

    public String(StringBuilder builder) {
        this(builder.toString());
    }

    // Shares the array: only for callers that hand over a fresh array.
    String(int offset, int count, char[] value) {
        this.value = value;
        this.offset = offset;
        this.count = count;
    }

    private static String decodeUtf8(byte[] b) {
        char[] out = new char[b.length];
        int n = 0;
        for (int i = 0; i < b.length;) {
            int c = b[i] & 0xff;
            if (c < 0x80) {
                out[n++] = (char) c;
                i++;
            } else if ((c & 0xe0) == 0xc0 && i + 1 < b.length) {
                out[n++] = (char) ((c & 0x1f) << 6 | (b[i + 1] & 0x3f));
                i += 2;
            } else if ((c & 0xf0) == 0xe0 && i + 2 < b.length) {
                out[n++] = (char) ((c & 0x0f) << 12 | (b[i + 1] & 0x3f) << 6 | (b[i + 2] & 0x3f));
                i += 3;
            } else {
                out[n++] = '\ufffd';
                i++;
            }
        }
        return new String(out, 0, n);
    }

    public int length() {
        return count;
    }

    public boolean isEmpty() {
        return count == 0;
    }

    public char charAt(int index) {
        if (index < 0 || index >= count)
            throw new StringIndexOutOfBoundsException(index);
        return value[offset + index];
    }

    public void getChars(int srcBegin, int srcEnd, char[] dst, int dstBegin) {
        if (srcBegin < 0 || srcEnd > count || srcBegin > srcEnd)
            throw new StringIndexOutOfBoundsException(srcBegin < 0 ? srcBegin : srcEnd);
        System.arraycopy(value, offset + srcBegin, dst, dstBegin, srcEnd - srcBegin);
    }

    public char[] toCharArray() {
        char[] r = new char[count];
        System.arraycopy(value, offset, r, 0, count);
        return r;
    }

    public byte[] getBytes() {
        int n = 0;
        for (int i = 0; i < count; i++) {
            char c = value[offset + i];
            n += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        }
        byte[] out = new byte[n];
        int k = 0;
        for (int i = 0; i < count; i++) {
            char c = value[offset + i];
            if (c < 0x80) {
                out[k++] = (byte) c;
            } else if (c < 0x800) {
                out[k++] = (byte) (0xc0 | c >> 6);
                out[k++] = (byte) (0x80 | (c & 0x3f));
            } else {
                out[k++] = (byte) (0xe0 | c >> 12);
                out[k++] = (byte) (0x80 | (c >> 6 & 0x3f));
                out[k++] = (byte) (0x80 | (c & 0x3f));
            }
        }
        return out;
    }

    public boolean equals(Object other) {
        if (this == other)
            return true;
        if (!(other instanceof String))
            return false;
        String s = (String) other;
        if (s.count != count)
            return false;
        for (int i = 0; i < count; i++)
            if (value[offset + i] != s.value[s.offset + i])
                return false;
        return true;
    }

    public boolean equalsIgnoreCase(String s) {
        if (s == null || s.count != count)
            return false;
        return regionMatches(true, 0, s, 0, count);
    }

    public boolean regionMatches(boolean ignoreCase, int toffset, String other, int ooffset, int len) {
        if (toffset < 0 || ooffset < 0 || toffset > count - len || ooffset > other.count - len)
            return false;
        for (int i = 0; i < len; i++) {
            char a = value[offset + toffset + i];
            char b = other.value[other.offset + ooffset + i];
            if (a == b)
                continue;
            if (ignoreCase && (Character.toUpperCase(a) == Character.toUpperCase(b)
                    || Character.toLowerCase(a) == Character.toLowerCase(b)))
                continue;
            return false;
        }
        return true;
    }

    public int compareTo(String s) {
        int n = Math.min(count, s.count);
        for (int i = 0; i < n; i++) {
            char a = value[offset + i];
            char b = s.value[s.offset + i];
            if (a != b)
                return a - b;
        }
        return count - s.count;
    }

    public int hashCode() {
        int h = hash;
        if (h == 0) {
            for (int i = 0; i < count; i++)
                h = 31 * h + value[offset + i];
            hash = h;
        }
        return h;
    }

    public boolean startsWith(String prefix, int toffset) {
        return regionMatches(false, toffset, prefix, 0, prefix.count);
    }

    public boolean startsWith(String prefix) {
        return startsWith(prefix, 0);
    }

    public boolean endsWith(String suffix) {
        return startsWith(suffix, count - suffix.count);
    }

    public int indexOf(int ch) {
        return indexOf(ch, 0);
    }

    public int indexOf(int ch, int from) {
        for (int i = Math.max(from, 0); i < count; i++)
            if (value[offset + i] == ch)
                return i;
        return -1;
    }

    public int lastIndexOf(int ch) {
        return lastIndexOf(ch, count - 1);
    }

    public int lastIndexOf(int ch, int from) {
        for (int i = Math.min(from, count - 1); i >= 0; i--)
            if (value[offset + i] == ch)
                return i;
        return -1;
    }

    public int indexOf(String str) {
        return indexOf(str, 0);
    }

    public int indexOf(String str, int from) {
        for (int i = Math.max(from, 0); i <= count - str.count; i++)
            if (regionMatches(false, i, str, 0, str.count))
                return i;
        return -1;
    }

    public int lastIndexOf(String str) {
        for (int i = count - str.count; i >= 0; i--)
            if (regionMatches(false, i, str, 0, str.count))
                return i;
        return -1;
    }

    public boolean contains(CharSequence s) {
        return indexOf(s.toString()) >= 0;
    }

    public String substring(int begin) {
        return substring(begin, count);
    }

    public String substring(int begin, int end) {
        if (begin < 0)
            throw new StringIndexOutOfBoundsException(begin);
        if (end > count)
            throw new StringIndexOutOfBoundsException(end);
        if (begin > end)
            throw new StringIndexOutOfBoundsException(end - begin);
        return begin == 0 && end == count ? this : new String(offset + begin, end - begin, value);
    }

    public String concat(String str) {
        if (str.count == 0)
            return this;
        char[] r = new char[count + str.count];
        getChars(0, count, r, 0);
        str.getChars(0, str.count, r, count);
        return new String(0, r.length, r);
    }

    public String replace(char oldChar, char newChar) {
        char[] r = toCharArray();
        for (int i = 0; i < r.length; i++)
            if (r[i] == oldChar)
                r[i] = newChar;
        return new String(0, r.length, r);
    }

    public String toLowerCase() {
        char[] r = toCharArray();
        for (int i = 0; i < r.length; i++)
            r[i] = Character.toLowerCase(r[i]);
        return new String(0, r.length, r);
    }

    public String toUpperCase() {
        char[] r = toCharArray();
        for (int i = 0; i < r.length; i++)
            r[i] = Character.toUpperCase(r[i]);
        return new String(0, r.length, r);
    }

    public String trim() {
        int b = 0, e = count;
        while (b < e && value[offset + b] <= ' ')
            b++;
        while (e > b && value[offset + e - 1] <= ' ')
            e--;
        return substring(b, e);
    }

    public String toString() {
        return this;
    }

    public native String intern();

    public static String valueOf(Object obj) {
        return obj == null ? "null" : obj.toString();
    }

    public static String valueOf(char[] data) {
        return new String(data);
    }

    public static String valueOf(boolean b) {
        return b ? "true" : "false";
    }

    public static String valueOf(char c) {
        return new String(0, 1, new char[] {c});
    }

    public static String valueOf(int i) {
        return Integer.toString(i);
    }

    public static String valueOf(long l) {
        return Long.toString(l);
    }

    public static String valueOf(float f) {
        return Float.toString(f);
    }

    public static String valueOf(double d) {
        return Double.toString(d);
    }
}
