// Exception descriptions: a text per known code, the access kind of an access violation.
#include "ExceptionText.h"

#include <cstdio>

namespace dbk {

namespace {
// text is passed to snprintf as the format itself, so an entry must hold exactly one conversion,
// and it must take an unsigned value.
struct Known {
    uint32_t code;
    const char* text;
};
// Searched from the top for an exact match. Access violations have no entry because they need the
// two parameters as well and are handled before the search.
const Known kKnown[] = {
    {0x80000002, "datatype misalignment at 0x%x"},
    {0x80000003, "breakpoint exception at 0x%x"},
    {0x80000004, "single step at 0x%x"},
    {0xC0000025, "non-continuable exception at 0x%x"},
    {0xC000008C, "array bounds exceeded at 0x%x"},
    {0xC000008D, "floating point denormalized operand at 0x%x"},
    {0xC000008E, "floating point divide by zero at 0x%x"},
    {0xC000008F, "floating point inexact result at 0x%x"},
    {0xC0000090, "floating point invalid operation at 0x%x"},
    {0xC0000091, "floating point overflow at 0x%x"},
    {0xC0000092, "floating point stack check at 0x%x"},
    {0xC0000093, "floating point underflow at 0x%x"},
    {0xC0000094, "integer divide by zero at 0x%x"},
    {0xC0000095, "integer overflow at 0x%x"},
    {0xC0000096, "privileged instruction at 0x%x"},
};
}  // namespace

void describeException(uint32_t code, uint32_t address, uint32_t p0, uint32_t p1, char* buf,
                       size_t len) {
    // With no room for even the terminating zero nothing is written. Otherwise snprintf cuts the
    // text to len - 1 characters and terminates it.
    if (!buf || len == 0) return;
    if (code == 0xC0000005) {
        // Any first parameter besides 0 and 1 reads as "other": p0 = 8 gives "other of address
        // ...".
        const char* kind = p0 == 0 ? "read" : p0 == 1 ? "write" : "other";
        std::snprintf(buf, len, "access violation at 0x%x: %s of address 0x%x", unsigned(address),
                      kind, unsigned(p1));
        return;
    }
    for (const Known& k : kKnown)
        if (k.code == code) {
            std::snprintf(buf, len, k.text, unsigned(address));
            return;
        }
    // Reached by any code missing from the table, system codes included, so the wording does not
    // prove that the program raised it.
    std::snprintf(buf, len, "application-defined exception (code 0x%x) at 0x%x", unsigned(code),
                  unsigned(address));
}

}  // namespace dbk
