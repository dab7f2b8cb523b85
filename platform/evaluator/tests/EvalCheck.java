// EvalCheck: loads a compiled debugger expression and evaluates it against a frame of named
// values held in a map, as a debugger would against a stopped thread.
//
//   java EvalCheck class-file [name=value...]
// Values: an int (41), a long (41L), a double (2.5D), a boolean (true), a string ("text") or an
// int array ([1,2,3]). Prints the expression's value, then every value of the frame as
// name=value in the order given, so that assignments show.

import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.Arrays;
import java.util.LinkedHashMap;
import java.util.Map;
import tessaly.compiler.loader.IEvaluatorContext;
import tessaly.compiler.loader.IExpression;

public class EvalCheck {
    /** A handle on one slot: a map entry, an array element, a static field, or a value. */
    static class Handle implements IEvaluatorContext {
        final Map<String, Object> frame;
        final String key;
        final int[] array;
        final int index;
        final Object value;

        Handle(Map<String, Object> frame, String key) {
            this.frame = frame;
            this.key = key;
            this.array = null;
            this.index = -1;
            this.value = null;
        }

        /** A read-only value, such as the length of an array. */
        Handle(Object value) {
            this.frame = null;
            this.key = null;
            this.array = null;
            this.index = -1;
            this.value = value;
        }

        Handle(int[] array, int index) {
            this.frame = null;
            this.key = null;
            this.array = array;
            this.index = index;
            this.value = null;
        }

        Object get() {
            if (array != null) return array[index];
            if (frame == null) return value;
            if (!frame.containsKey(key)) throw new IllegalStateException("no variable " + key);
            return frame.get(key);
        }

        void set(Object v) {
            if (array != null) {
                array[index] = (Integer) v;
            } else if (frame == null) {
                throw new IllegalStateException("a value cannot be assigned");
            } else {
                frame.put(key, v);
            }
        }

        public IEvaluatorContext getField(String name) {
            if (frame == null) throw new IllegalStateException("no fields in an array element");
            if (key != null && frame.get(key) instanceof int[]) {
                if (!name.equals("length")) throw new IllegalStateException("arrays have no " + name);
                return new Handle(((int[]) frame.get(key)).length);
            }
            return new Handle(frame, key == null ? name : key + "." + name);
        }

        public IEvaluatorContext getStatic(String className, String fieldName) {
            return new Handle(frame, className + "." + fieldName);
        }

        public IEvaluatorContext getIndexed(int i) {
            Object v = get();
            if (!(v instanceof int[])) throw new IllegalStateException(key + " is no array");
            return new Handle((int[]) v, i);
        }

        public byte getByteValue() { return (Byte) get(); }
        public short getShortValue() { return (Short) get(); }
        public char getCharValue() { return (Character) get(); }
        public int getIntValue() { return (Integer) get(); }
        public long getLongValue() { return (Long) get(); }
        public float getFloatValue() { return (Float) get(); }
        public double getDoubleValue() { return (Double) get(); }
        public boolean getBooleanValue() { return (Boolean) get(); }
        public Object getObjectValue() {
            Object v = get();
            // Arrays stay behind their handles, as remote objects do.
            return v instanceof int[] ? this : v;
        }

        public void setByteValue(byte v) { set(v); }
        public void setShortValue(short v) { set(v); }
        public void setCharValue(char v) { set(v); }
        public void setIntValue(int v) { set(v); }
        public void setLongValue(long v) { set(v); }
        public void setFloatValue(float v) { set(v); }
        public void setDoubleValue(double v) { set(v); }
        public void setBooleanValue(boolean v) { set(v); }
        public void setObjectValue(Object v) { set(v); }
    }

    static Object parse(String text) {
        if (text.startsWith("\"")) return text.substring(1, text.length() - 1);
        if (text.equals("true") || text.equals("false")) return Boolean.valueOf(text);
        if (text.endsWith("L")) return Long.parseLong(text.substring(0, text.length() - 1));
        if (text.endsWith("D")) return Double.parseDouble(text.substring(0, text.length() - 1));
        if (text.startsWith("[")) {
            String body = text.substring(1, text.length() - 1);
            return body.isEmpty() ? new int[0]
                                  : Arrays.stream(body.split(",")).mapToInt(Integer::parseInt).toArray();
        }
        return Integer.parseInt(text);
    }

    static String show(Object v) {
        return v instanceof int[] ? Arrays.toString((int[]) v) : String.valueOf(v);
    }

    public static void main(String[] args) throws Exception {
        byte[] bytes = Files.readAllBytes(Paths.get(args[0]));
        Map<String, Object> frame = new LinkedHashMap<>();
        for (int i = 1; i < args.length; i++) {
            int eq = args[i].indexOf('=');
            frame.put(args[i].substring(0, eq), parse(args[i].substring(eq + 1)));
        }
        Class<?> c = new Loader(EvalCheck.class.getClassLoader()).define(bytes);
        IExpression expression = (IExpression) c.getDeclaredConstructor().newInstance();
        Object result = expression.eval(new Handle(frame, null));
        System.out.println(show(result) + (result == null ? "" : " (" + result.getClass().getSimpleName() + ")"));
        for (Map.Entry<String, Object> e : frame.entrySet()) {
            System.out.println(e.getKey() + "=" + show(e.getValue()));
        }
    }

    static class Loader extends ClassLoader {
        Loader(ClassLoader parent) {
            super(parent);
        }

        Class<?> define(byte[] bytes) {
            return defineClass(null, bytes, 0, bytes.length);
        }
    }
}
