// A loaded class; its storage is the virtual machine's class record.
package java.lang;

public final class Class<T> implements java.io.Serializable {
    private Class() {
    }

    public native String getName();

    public static native Class<?> forName(String className) throws ClassNotFoundException;

    public native Class<? super T> getSuperclass();

    public native boolean isInterface();

    public native boolean isArray();

    public native boolean isInstance(Object obj);

    public native boolean isAssignableFrom(Class<?> cls);

    public String toString() {
        return (isInterface() ? "interface " : "class ") + getName();
    }
}
