// Ring list operations.
#include "ListLink.h"

namespace dbk {

// Keeps the ring closed as elements join or leave, so the first element is always one link past
// the last.
void RingList::append(ListLink* e) {
    if (!last_) {
        e->link = e;
    } else {
        e->link = last_->link;
        last_->link = e;
    }
    last_ = e;
}

bool RingList::remove(ListLink* e) {
    if (!last_ || !e) return false;
    ListLink* prev = last_;
    // Starting at the last element makes the first one the first candidate, with its predecessor
    // already at hand for relinking.
    do {
        if (prev->link == e) {
            if (e == prev) {
                last_ = nullptr;  // the only element
            } else {
                prev->link = e->link;
                if (e == last_) last_ = prev;
            }
            e->link = nullptr;
            return true;
        }
        prev = prev->link;
    } while (prev != last_);
    return false;
}

int RingList::count() const {
    int n = 0;
    for (ListLink* e = first(); e; e = after(e)) ++n;
    return n;
}

}  // namespace dbk
