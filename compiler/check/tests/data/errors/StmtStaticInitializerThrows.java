// A static initializer runs in the class initialiser: what the constructors declare to throw
// does not cover it.
class StmtStaticInitializerThrows {
    static {
        read(); // error 360
    }

    StmtStaticInitializerThrows() throws java.io.IOException {
        read();
    }

    static int read() throws java.io.IOException {
        return 1;
    }
}
