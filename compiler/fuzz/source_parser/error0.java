class A {
    void f() {
        int x = 1
//               ^ 200
        x++;
    }
}

