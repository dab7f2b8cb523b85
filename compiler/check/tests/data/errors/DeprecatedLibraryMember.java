// unplaced: warning 369
class DeprecatedLibraryMember {
    int f(java.util.Date d) {
        return d.getYear(); // warning 368
    }
}
