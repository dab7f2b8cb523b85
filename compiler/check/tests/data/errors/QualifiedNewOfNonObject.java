// A qualified instance creation needs an object as its outer instance: null, a primitive value or
// the result of a void method has no member class to create.
class QualifiedNewOfNonObject {
    class In { }
    void none() { }
    void m() {
        Object a = null.new In(); // error 359
        Object b = 5 .new In(); // error 359
        Object c = none().new In(); // error 359
        Object d = this.new In();
    }
}
