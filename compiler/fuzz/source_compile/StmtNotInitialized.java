class StmtNotInitialized {
    int f(int k) {
        int x;
        switch (k) {
        case 1:
            x = 1;
            break;
        case 2:
            x = 2;
        }
        return x; // error 553
    }
}
