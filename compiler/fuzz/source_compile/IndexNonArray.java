class IndexNonArray {
    int f(int i) {
        return i[0]; // error 367
    }
}
