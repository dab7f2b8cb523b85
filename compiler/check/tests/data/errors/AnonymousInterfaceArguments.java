class AnonymousInterfaceArguments {
    Runnable f() {
        return new Runnable(1) { // error 477
            public void run() {
            }
        };
    }
}
