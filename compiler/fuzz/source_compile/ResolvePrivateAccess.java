class ResolvePrivateAccess {
    int f(Holder h) {
        return h.secret; // error 306
    }
}
class Holder {
    private int secret;
}
