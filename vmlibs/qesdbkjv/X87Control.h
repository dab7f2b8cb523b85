// Raw x87 control-word access: the run-time library's _control87 takes abstract flags, not bits.
#pragma once

#include <cstdint>

inline uint16_t GetX87ControlWord() {
    uint16_t cw;
    __asm__ __volatile__("fnstcw %0" : "=m"(cw));
    return cw;
}

// Sets the bits of mask to those of value and keeps the others.
inline void SetX87ControlWord(uint16_t value, uint16_t mask) {
    uint16_t cw = uint16_t((GetX87ControlWord() & ~mask) | (value & mask));
    __asm__ __volatile__("fldcw %0" : : "m"(cw));
}
