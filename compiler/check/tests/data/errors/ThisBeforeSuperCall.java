class ThisBeforeSuperCall {
    ThisBeforeSuperCall(Object o) {
    }
    ThisBeforeSuperCall() {
        this(this); // error 310
    }
}
