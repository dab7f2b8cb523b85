class Outer {
    class B extends B {} // error 362
    class B {} // error 451
    class C {}
    class C extends C {} // error 451
}
