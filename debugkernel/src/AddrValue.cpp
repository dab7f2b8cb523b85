// Address value construction and flattening.
#include "AddrValue.h"

namespace dbk {

// Kinds OFF16 and SEGOFF both keep the low 16 bits as the offset, but only SEGOFF saves the high
// half: 0x00123456 becomes segment 0x12, offset 0x3456.
AddrValue AddrValue::make(int kind, uint32_t value) {
    AddrValue a;
    switch (kind) {
        case OFF16:
            a.offset = value & 0xFFFF;
            break;
        case FLAT:
        case FLAT_RAW:
            a.offset = value;
            break;
        case SEGOFF:
            a.segment = uint16_t(value >> 16);
            a.offset = value & 0xFFFF;
            break;
        default:
            // Returns before kind is set, so the value stays NONE and flatten() answers 0.
            return a;
    }
    a.kind = uint8_t(kind);
    return a;
}

uint32_t AddrValue::flatten() const {
    switch (kind) {
        case OFF16:
        case FLAT:
        case FLAT_RAW:
            return offset;
        case SEGOFF:
            // Undoes the split in make(): 0x12 and 0x3456 give 0x00123456 again.
            return (uint32_t(segment) << 16) + offset;
        default:
            return 0;
    }
}

}  // namespace dbk
