// An array initializer makes an array only where an array type is declared.
class ArrayInitNotArray {
    Object o = {1, 2}; // error 361
    Object[] nested = {{1}}; // error 361
    int[][] m = {{1}, {2}};
}
