// Calls one entry point of each kind of tessaly.bin.runtime, so that the JVM loads, verifies and
// links the whole class; prints "ok" when every call returned.
public class RuntimeClassUse {
    public static void main(String[] args) {
        Object vmt = new Object();
        boolean allNull = tessaly.bin.runtime.java_alloc(vmt) == null
                && tessaly.bin.runtime.java_alloc_array_constr(3, 4, vmt) == null
                && tessaly.bin.runtime.java_alloc_obj_array_constr(3, vmt) == null
                && tessaly.bin.runtime.java_alloc_array_1b(1) == null
                && tessaly.bin.runtime.java_alloc_array_1d(1) == null
                && tessaly.bin.runtime.java_alloc_array_2a(1, 2) == null;
        tessaly.bin.runtime.init_class(vmt);
        tessaly.bin.runtime.init_interface(vmt);
        tessaly.bin.runtime.declare_root(vmt);
        System.out.println(allNull ? "ok" : "not null");
    }
}
