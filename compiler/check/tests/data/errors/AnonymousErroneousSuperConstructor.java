class AnonymousErroneousSuperConstructorBase {
    AnonymousErroneousSuperConstructorBase(Missing m) throws AlsoMissing { // error 300 // error 300
    }
}
class AnonymousErroneousSuperConstructor {
    Object f() {
        return new AnonymousErroneousSuperConstructorBase(null) {
        };
    }
}
