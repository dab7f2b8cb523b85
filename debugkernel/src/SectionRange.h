// One section range of a module, as the kernel hands it to the evaluator (16 bytes).
#pragma once
#include <cstdint>

namespace dbk {

struct SectionRange {
    uint32_t start;  // address in the debuggee
    uint32_t size;   // bytes
    uint32_t code;   // 1 for a code section
    uint32_t zero;
};
static_assert(sizeof(SectionRange) == 16, "SectionRange is shared with the evaluator library");

}  // namespace dbk
