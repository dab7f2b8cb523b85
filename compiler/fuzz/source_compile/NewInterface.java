class NewInterface {
    Object f() {
        return new Runnable(); // error 353
    }
}
