class A {
    class B {
        static void f() {} // error 476
    }
}
