abstract class NewAbstractClass {
    static Object f() {
        return new NewAbstractClass(); // error 353
    }
}
