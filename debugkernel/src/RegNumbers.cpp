// Register values by the decoder's register numbers.
#include "RegNumbers.h"

namespace dbk {

uint32_t registerValue(const DbkRegs& r, int number) {
    // General registers in encoding order: eax, ecx, edx, ebx, esp, ebp, esi, edi.
    const uint32_t gp[8] = {r.eax, r.ecx, r.edx, r.ebx, r.esp, r.ebp, r.esi, r.edi};
    if (number >= 1 && number <= 4) return gp[number - 1] & 0xFF;
    if (number >= 5 && number <= 8) return (gp[number - 5] >> 8) & 0xFF;
    if (number >= 9 && number <= 16) return gp[number - 9] & 0xFFFF;
    if (number >= 17 && number <= 24) return gp[number - 17];
    if (number >= 25 && number <= 32) return gp[number - 25];
    switch (number) {
        case 41:
            return r.es;
        case 42:
            return r.cs;
        case 43:
            return r.ss;
        case 44:
            return r.ds;
        case 45:
            return r.fs;
        case 46:
            return r.gs;
        default:
            return 0;
    }
}

}  // namespace dbk
