// no messages
// A constant division or remainder by zero is left to run time, where it throws.
class ConstantDivisionByZero {
    static final int Z = 1 / 0;
    static final long R = 1L % 0L;

    int f() {
        return 7 / 0 + Z;
    }
}
