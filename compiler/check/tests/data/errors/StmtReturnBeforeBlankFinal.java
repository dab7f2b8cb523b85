class StmtReturnBeforeBlankFinal {
    final int f;

    StmtReturnBeforeBlankFinal(boolean b) {
        if (b)
            return; // error 553
        f = 1;
    }
}
