// JavaLetters: binary search over the generated ranges of Java identifier characters.
#include "JavaLetters.h"

namespace kavo::JavaLetters {

int classify(char16_t c) {
    int lo = 0, hi = kLetterRangeCount - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        const LetterRange& r = kLetterRanges[mid];
        if (c < r.first)
            hi = mid - 1;
        else if (c > r.last)
            lo = mid + 1;
        else
            return r.kind;
    }
    return 0;
}

}  // namespace kavo::JavaLetters
