class StmtUndefinedLabel {
    void f() {
        while (true) {
            break nowhere; // error 400
        }
    }
}
