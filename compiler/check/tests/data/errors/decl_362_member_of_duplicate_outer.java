class Outer {
    class B extends B {} // error 362
}
class Outer { // error 451
    class B {}
}
class Twice {
    class C extends C {} // error 362
}
class Twice { // error 451
    class C extends C {} // error 362
}
