// JavaLetters: Java's classification of UTF-16 code units as identifier starts and parts.
#pragma once

#include <cstdint>

namespace kavo::JavaLetters {

struct LetterRange {
    uint16_t first;
    uint16_t last;
    uint8_t kind;  // 3: start and part; 1: part only
};

extern const LetterRange kLetterRanges[];
extern const int kLetterRangeCount;

// The class of a code unit: 3 start and part, 1 part only, 0 neither.
int classify(char16_t c);
inline bool isJavaLetter(char16_t c) {
    return classify(c) == 3;
}
inline bool isJavaLetterOrDigit(char16_t c) {
    return classify(c) != 0;
}

}  // namespace kavo::JavaLetters
