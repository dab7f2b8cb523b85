// A constructor assigns its own blank finals, through the simple name or this.name; the blank
// final of another object is never assignable.
class AssignOtherObjectsFinal {
    final int f;

    AssignOtherObjectsFinal(AssignOtherObjectsFinal o) {
        o.f = 1; // error 350
        this.f = 2;
    }
}
