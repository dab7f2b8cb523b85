// FoldTableGenerator: writes the expected results of operators and casts on constants of every
// kind, computed by the Java virtual machine itself (run once; the output is fold-table.txt).
//
//   java FoldTableGenerator.java > fold-table.txt
//
// A line is: operator, then each operand as kind and value, "=>", and the result as kind and
// value, or "=> throws" when Java throws (integer division by zero). Kinds: I int, C char,
// J long, F float (bits in hex), D double (bits in hex), Z boolean (0 or 1), S string (Java
// escapes, a backslash-u escape beyond ASCII). Binary lines have two operands, unary and cast lines one; a
// cast's operator is "(" + the target kind + ")".
import java.util.ArrayList;
import java.util.List;

public class FoldTableGenerator {
    static final int[] INTS = {0, 1, -1, 7, -7, 31, 33, 65535, 2147483647, -2147483648};
    static final long[] LONGS = {0L, 1L, -1L, 7L, -7L, 65L, 4294967296L, Long.MAX_VALUE, Long.MIN_VALUE};
    static final float[] FLOATS = {0f, -0f, 1f, 2f, 1.5f, -2.5f, 0.1f, 3.4028235e38f, 1.4e-45f,
            1e10f, Float.NaN, Float.POSITIVE_INFINITY, Float.NEGATIVE_INFINITY};
    static final double[] DOUBLES = {0.0, -0.0, 1.0, 2.0, 1.5, -2.5, 0.1, 1e300, 4.9e-324, 1e30,
            -3.9, 3.9, 2147483648.5, Double.NaN, Double.POSITIVE_INFINITY, Double.NEGATIVE_INFINITY};
    static final boolean[] BOOLS = {false, true};
    static final String[] STRINGS = {"", "ab", "\u00e9\u4e2d"};
    static final char[] CHARS = {'a', '\u0000', '\uffff'};

    static final String[] ARITH = {"+", "-", "*", "/", "%"};
    static final String[] BITS = {"&", "|", "^"};
    static final String[] SHIFTS = {"<<", ">>", ">>>"};
    static final String[] COMPARE = {"==", "!=", "<", ">", "<=", ">="};

    static final StringBuilder out = new StringBuilder();

    public static void main(String[] args) {
        List<Object> numbers = new ArrayList<>();
        for (int v : INTS) numbers.add(v);
        for (long v : LONGS) numbers.add(v);
        for (float v : FLOATS) numbers.add(v);
        for (double v : DOUBLES) numbers.add(v);
        // Arithmetic and comparisons within each kind and across kinds (binary promotion).
        for (Object a : numbers)
            for (Object b : numbers) {
                if (!sameKind(a, b) && !(isSmall(a) && isSmall(b))) continue;
                for (String op : ARITH) binary(op, a, b);
                for (String op : COMPARE) binary(op, a, b);
            }
        // Mixed kinds: one value of each kind against every value of every other kind.
        Object[] probes = {7, -1, 7L, -1L, 1.5f, -0f, Float.NaN, 2.5, Double.NaN};
        for (Object a : probes)
            for (Object b : numbers) {
                if (sameKind(a, b)) continue;
                for (String op : ARITH) {
                    binary(op, a, b);
                    binary(op, b, a);
                }
                for (String op : COMPARE) {
                    binary(op, a, b);
                    binary(op, b, a);
                }
            }
        for (Object a : numbers)
            for (Object b : numbers) {
                if (!isIntegral(a) || !isIntegral(b)) continue;
                for (String op : SHIFTS) binary(op, a, b);
                if (sameKind(a, b)) for (String op : BITS) binary(op, a, b);
            }
        for (int a : INTS) for (long b : LONGS) for (String op : BITS) {
            binary(op, a, b);
            binary(op, b, a);
        }
        for (char c : CHARS) for (Object b : new Object[] {1, 'b', 1L, 1.5f, 2.5}) {
            binary("+", c, b);
            binary("-", b, c);
            binary("<", c, b);
        }
        for (boolean a : BOOLS)
            for (boolean b : BOOLS)
                for (String op : new String[] {"&", "|", "^", "&&", "||", "==", "!="}) binary(op, a, b);
        List<Object> all = new ArrayList<>(numbers);
        for (boolean v : BOOLS) all.add(v);
        for (char v : CHARS) all.add(v);
        for (String s : STRINGS) {
            for (Object b : all) {
                binary("+", s, b);
                binary("+", b, s);
            }
            for (String t : STRINGS) {
                binary("+", s, t);
                binary("==", s, t);
                binary("!=", s, t);
            }
        }
        for (Object a : numbers) {
            unary("+", a);
            unary("-", a);
            if (isIntegral(a)) unary("~", a);
        }
        for (char c : CHARS) {
            unary("+", c);
            unary("-", c);
            unary("~", c);
        }
        for (boolean a : BOOLS) unary("!", a);
        List<Object> castable = new ArrayList<>(numbers);
        for (char v : CHARS) castable.add(v);
        castable.add(200);
        castable.add(300);
        castable.add(-32769);
        castable.add(1e19);
        castable.add(-1e19f);
        for (Object a : castable) for (String k : new String[] {"B", "C", "S", "I", "J", "F", "D"}) cast(k, a);
        System.out.print(out);
    }

    static boolean sameKind(Object a, Object b) {
        return a.getClass() == b.getClass();
    }

    static boolean isSmall(Object a) {
        return a instanceof Integer && ((Integer) a >= -7 && (Integer) a <= 7)
                || a instanceof Long && ((Long) a >= -7 && (Long) a <= 7);
    }

    static boolean isIntegral(Object a) {
        return a instanceof Integer || a instanceof Long;
    }

    // Binary numeric promotion: 0 int, 1 long, 2 float, 3 double.
    static int rank(Object a) {
        if (a instanceof Double) return 3;
        if (a instanceof Float) return 2;
        if (a instanceof Long) return 1;
        return 0;
    }

    static int intOf(Object a) {
        return a instanceof Character ? (Character) a : ((Number) a).intValue();
    }

    static long longOf(Object a) {
        return a instanceof Character ? (Character) a : ((Number) a).longValue();
    }

    static float floatOf(Object a) {
        return a instanceof Character ? (Character) a : ((Number) a).floatValue();
    }

    static double doubleOf(Object a) {
        return a instanceof Character ? (Character) a : ((Number) a).doubleValue();
    }

    static void binary(String op, Object a, Object b) {
        String result;
        try {
            result = compute(op, a, b);
        } catch (ArithmeticException e) {
            result = "throws";
        }
        out.append(op).append(' ').append(text(a)).append(' ').append(text(b)).append(" => ")
                .append(result).append('\n');
    }

    static String compute(String op, Object a, Object b) {
        if (a instanceof String || b instanceof String) {
            if (op.equals("+")) return text(String.valueOf(a) + String.valueOf(b));
            String x = ((String) a).intern(), y = ((String) b).intern();
            return text(op.equals("==") ? x == y : x != y);
        }
        if (a instanceof Boolean) {
            boolean x = (Boolean) a, y = (Boolean) b;
            switch (op) {
                case "&": return text(x & y);
                case "|": return text(x | y);
                case "^": return text(x ^ y);
                case "&&": return text(x && y);
                case "||": return text(x || y);
                case "==": return text(x == y);
                default: return text(x != y);
            }
        }
        if (op.equals("<<") || op.equals(">>") || op.equals(">>>")) {
            long n = longOf(b);
            if (a instanceof Long) {
                long x = (Long) a;
                return text(op.equals("<<") ? x << n : op.equals(">>") ? x >> n : x >>> n);
            }
            int x = intOf(a);
            return text(op.equals("<<") ? x << n : op.equals(">>") ? x >> n : x >>> n);
        }
        switch (Math.max(rank(a), rank(b))) {
            case 0: {
                int x = intOf(a), y = intOf(b);
                switch (op) {
                    case "+": return text(x + y);
                    case "-": return text(x - y);
                    case "*": return text(x * y);
                    case "/": return text(x / y);
                    case "%": return text(x % y);
                    case "&": return text(x & y);
                    case "|": return text(x | y);
                    case "^": return text(x ^ y);
                    default: return compare(op, Integer.compare(x, y) , false);
                }
            }
            case 1: {
                long x = longOf(a), y = longOf(b);
                switch (op) {
                    case "+": return text(x + y);
                    case "-": return text(x - y);
                    case "*": return text(x * y);
                    case "/": return text(x / y);
                    case "%": return text(x % y);
                    case "&": return text(x & y);
                    case "|": return text(x | y);
                    case "^": return text(x ^ y);
                    default: return compare(op, Long.compare(x, y), false);
                }
            }
            case 2: {
                float x = floatOf(a), y = floatOf(b);
                switch (op) {
                    case "+": return text(x + y);
                    case "-": return text(x - y);
                    case "*": return text(x * y);
                    case "/": return text(x / y);
                    case "%": return text(x % y);
                    case "==": return text(x == y);
                    case "!=": return text(x != y);
                    case "<": return text(x < y);
                    case ">": return text(x > y);
                    case "<=": return text(x <= y);
                    default: return text(x >= y);
                }
            }
            default: {
                double x = doubleOf(a), y = doubleOf(b);
                switch (op) {
                    case "+": return text(x + y);
                    case "-": return text(x - y);
                    case "*": return text(x * y);
                    case "/": return text(x / y);
                    case "%": return text(x % y);
                    case "==": return text(x == y);
                    case "!=": return text(x != y);
                    case "<": return text(x < y);
                    case ">": return text(x > y);
                    case "<=": return text(x <= y);
                    default: return text(x >= y);
                }
            }
        }
    }

    static String compare(String op, int c, boolean unused) {
        switch (op) {
            case "==": return text(c == 0);
            case "!=": return text(c != 0);
            case "<": return text(c < 0);
            case ">": return text(c > 0);
            case "<=": return text(c <= 0);
            default: return text(c >= 0);
        }
    }

    static void unary(String op, Object a) {
        String result;
        if (a instanceof Boolean) {
            result = text(!(Boolean) a);
        } else if (a instanceof Long) {
            long x = (Long) a;
            result = text(op.equals("+") ? +x : op.equals("-") ? -x : ~x);
        } else if (a instanceof Float) {
            float x = (Float) a;
            result = text(op.equals("+") ? +x : -x);
        } else if (a instanceof Double) {
            double x = (Double) a;
            result = text(op.equals("+") ? +x : -x);
        } else {
            int x = intOf(a);
            result = text(op.equals("+") ? +x : op.equals("-") ? -x : ~x);
        }
        out.append(op).append(' ').append(text(a)).append(" => ").append(result).append('\n');
    }

    static void cast(String kind, Object a) {
        String result;
        switch (kind) {
            case "B": result = "I " + (byte) longOrInt(a); break;
            case "C": result = "C " + (int) (char) longOrInt(a); break;
            case "S": result = "I " + (short) longOrInt(a); break;
            case "I": result = text(a instanceof Float || a instanceof Double ? (int) doubleOf(a) : (int) longOf(a)); break;
            case "J": result = text(a instanceof Float || a instanceof Double ? (long) doubleOf(a) : longOf(a)); break;
            case "F": result = text(floatOf(a)); break;
            default: result = text(doubleOf(a)); break;
        }
        out.append('(').append(kind).append(") ").append(text(a)).append(" => ").append(result).append('\n');
    }

    // A narrowing cast to byte, char or short goes through int first (a long is cut, a floating
    // value converted with saturation).
    static int longOrInt(Object a) {
        if (a instanceof Float || a instanceof Double) return (int) doubleOf(a);
        return (int) longOf(a);
    }

    static String text(Object a) {
        if (a instanceof Integer) return "I " + a;
        if (a instanceof Character) return "C " + (int) (Character) a;
        if (a instanceof Long) return "J " + a;
        if (a instanceof Float) return String.format("F %08x", Float.floatToRawIntBits((Float) a));
        if (a instanceof Double) return String.format("D %016x", Double.doubleToRawLongBits((Double) a));
        if (a instanceof Boolean) return "Z " + ((Boolean) a ? 1 : 0);
        StringBuilder s = new StringBuilder("S \"");
        for (char c : ((String) a).toCharArray()) {
            if (c == '"' || c == '\\') s.append('\\').append(c);
            else if (c >= 32 && c < 127) s.append(c);
            else s.append(String.format("\\u%04x", (int) c));
        }
        return s.append('"').toString();
    }
}
