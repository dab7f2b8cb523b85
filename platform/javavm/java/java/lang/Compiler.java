// Control of the just-in-time compiler, when one is loaded.
package java.lang;

public final class Compiler {
    private Compiler() {
    }

    public static native boolean compileClass(Class<?> clazz);

    public static native boolean compileClasses(String string);

    public static Object command(Object any) {
        return null;
    }

    public static native void enable();

    public static native void disable();
}
