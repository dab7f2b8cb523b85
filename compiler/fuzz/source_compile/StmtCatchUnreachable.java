class StmtCatchUnreachable {
    void f() {
        try {
            f();
        } catch (Exception e) {
            f();
        } catch (java.io.IOException e) { // warning 551
            f();
        }
    }
}
