// The kernel's 8-byte address value: offset, segment and kind.
#pragma once
#include <cstdint>

namespace dbk {

struct AddrValue {
    enum Kind : uint8_t { NONE = 0, OFF16 = 1, FLAT = 2, SEGOFF = 3, FLAT_RAW = 4 };
    uint32_t offset = 0;
    uint16_t segment = 0;
    uint8_t kind = NONE;
    uint8_t pad = 0;

    // Kind 1 masks the offset to 16 bits, kind 3 splits value into segment:offset, any unknown
    // kind gives an empty value.
    static AddrValue make(int kind, uint32_t value);
    uint32_t flatten() const;
    void copyFrom(const AddrValue& o) { *this = o; }
};
static_assert(sizeof(AddrValue) == 8, "AddrValue is part of the IDE's binary interface");

}  // namespace dbk
