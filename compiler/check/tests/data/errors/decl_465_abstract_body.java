abstract class A {
    abstract void f() {} // error 465
}
