class A {
    native void f() {} // error 465
}
