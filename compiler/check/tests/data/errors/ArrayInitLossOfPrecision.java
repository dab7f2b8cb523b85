class ArrayInitLossOfPrecision {
    int[] f() {
        return new int[] {1, 2L}; // error 355
    }
}
