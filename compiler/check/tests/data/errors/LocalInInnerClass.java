class LocalInInnerClass {
    Runnable f() {
        int n = 1;
        return new Runnable() {
            public void run() {
                System.out.println(n); // error 480
                System.out.println(n);
            }
        };
    }
}
