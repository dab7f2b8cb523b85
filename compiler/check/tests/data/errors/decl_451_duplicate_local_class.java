class Outer {
    void f() {
        class L {}
        class L {} // error 451
        { class M {} }
        { class M {} }
    }
}
