class AnonymousErroneousArgumentBase {
    AnonymousErroneousArgumentBase(String s) {
    }
}
class AnonymousErroneousArgument {
    Object f() {
        return new AnonymousErroneousArgumentBase(missing) { // error 300
        };
    }
}
