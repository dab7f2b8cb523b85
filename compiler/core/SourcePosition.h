// SourcePosition: a line and a column packed into one int (line << 10 | column & 0x3FF).
#pragma once

#include <cstdint>

namespace kavo {

// 0 means no position; the line occupies the upper 22 bits and is read back without sign.
struct SourcePosition {
    static int32_t make(int32_t line, int32_t column) {
        return static_cast<int32_t>((static_cast<uint32_t>(line) << 10) +
                                    static_cast<uint32_t>(column & 0x3FF));
    }
    static int32_t line(int32_t position) {
        return static_cast<int32_t>(static_cast<uint32_t>(position) >> 10);
    }
    static int32_t column(int32_t position) { return position & 0x3FF; }
};

}  // namespace kavo
