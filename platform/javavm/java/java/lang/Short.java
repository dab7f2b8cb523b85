// The short wrapper.
package java.lang;

public final class Short extends Number implements Comparable<Short> {
    public static final short MIN_VALUE = -32768;
    public static final short MAX_VALUE = 32767;
    private final short value;

    public Short(short value) {
        this.value = value;
    }

    public static short parseShort(String s) throws NumberFormatException {
        int i = Integer.parseInt(s, 10);
        if (i < MIN_VALUE || i > MAX_VALUE)
            throw new NumberFormatException("Value out of range. Value:\"" + s + "\" Radix:10");
        return (short) i;
    }

    public static Short valueOf(short v) {
        return new Short(v);
    }

    public static String toString(short v) {
        return Integer.toString(v);
    }

    public int intValue() {
        return value;
    }

    public long longValue() {
        return value;
    }

    public float floatValue() {
        return value;
    }

    public double doubleValue() {
        return value;
    }

    public String toString() {
        return Integer.toString(value);
    }

    public int hashCode() {
        return value;
    }

    public boolean equals(Object obj) {
        return obj instanceof Short && ((Short) obj).value == value;
    }

    public int compareTo(Short other) {
        return value - other.value;
    }
}
