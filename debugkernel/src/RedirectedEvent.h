// Exception events that name another process record of the kernel: which record is trusted.
#pragma once
#include <cstddef>
#include <cstdint>

namespace dbk {

// The exception code of an event that is to be handled by the process record its first
// exception parameter names.
constexpr uint32_t kRedirectedException = 0xE0010001;

// The record an exception event names: the first parameter of an exception with code
// kRedirectedException, when it equals one of the count live records. Anything else (another
// event or code, no parameter, a value that is no live record, such as a freed one or a pointer
// into one) answers null, and the event is handled as usual.
inline const void* redirectedRecord(bool exceptionEvent, uint32_t code, uint32_t paramCount,
                                    uint64_t param0, const void* const* live, size_t count) {
    if (!exceptionEvent || code != kRedirectedException || paramCount < 1 || param0 == 0)
        return nullptr;
    for (size_t i = 0; i < count; ++i)
        if (live[i] && uint64_t(reinterpret_cast<uintptr_t>(live[i])) == param0) return live[i];
    return nullptr;
}

}  // namespace dbk
