class StmtNonConstantCase {
    void f(int k, int j) {
        switch (k) {
        case 1:
            break;
        case j: // error 409
            break;
        }
    }
}
