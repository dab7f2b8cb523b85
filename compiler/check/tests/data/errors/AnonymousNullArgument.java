class AnonymousNullArgumentBase {
    AnonymousNullArgumentBase(String s) {
    }
}
class AnonymousNullArgument {
    Object f() {
        return new AnonymousNullArgumentBase(null) {
            int g() {
                return undefined; // error 300
            }
        };
    }
}
