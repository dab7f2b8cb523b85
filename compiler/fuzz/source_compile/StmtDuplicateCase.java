class StmtDuplicateCase {
    static final int ONE = 1;
    void f(int k) {
        switch (k) {
        case 1:
            break;
        case ONE: // error 407
            break;
        }
    }
}
