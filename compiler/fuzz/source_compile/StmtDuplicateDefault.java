class StmtDuplicateDefault {
    void f(int k) {
        switch (k) {
        default:
            break;
        case 2:
            break;
        default: // error 408
            break;
        }
    }
}
