// A string constant is a String, a final class: it converts to no interface String lacks.
class CastStringConstantToInterface {
    Object f() {
        return (Runnable) "s"; // error 364
    }

    boolean g() {
        return "s" instanceof Runnable; // error 365
    }

    Object h() {
        return (Comparable) "s";
    }
}
