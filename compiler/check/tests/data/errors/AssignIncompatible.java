// A value of another type than the target's: incompatible types at the value.
class AssignIncompatible {
    void f(boolean b, Object o) {
        int i = "s"; // error 354
        b = 1; // error 354
        String s = o; // error 354
    }
}
