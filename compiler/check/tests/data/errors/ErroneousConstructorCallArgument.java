// An erroneous argument of this(...) is reported once: the call chooses no constructor, so no
// constructor cycle follows from it.
class ErroneousConstructorCallArgument {
    int inst;

    ErroneousConstructorCallArgument(int k) {
    }

    ErroneousConstructorCallArgument(char c) {
        this(this.inst); // error 310
    }

    ErroneousConstructorCallArgument(short s) {
        this(missing); // error 300
    }
}
