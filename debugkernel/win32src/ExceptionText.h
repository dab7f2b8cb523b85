// The one-line description of a debuggee's exception (portable).
#pragma once
#include <cstddef>
#include <cstdint>

namespace dbk {

// Writes the description of the exception code at address into buf (at most len-1 characters);
// p0 and p1 are the first two exception parameters (used by access violations).
void describeException(uint32_t code, uint32_t address, uint32_t p0, uint32_t p1, char* buf,
                       size_t len);

}  // namespace dbk
