class StmtInitializerReturn {
    static int x;
    static {
        x = 1;
        return; // error 406
    }
}
