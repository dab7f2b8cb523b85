// A case label must be assignable to the selector's type.
class StmtCaseLabelOutOfRange {
    int f(byte b) {
        switch (b) {
        case 127:
            return 1;
        case 300: // error 355
            return 2;
        }
        return 0;
    }
}
