class SelectOnInt {
    int f(int i) {
        return i.length; // error 359
    }
}
