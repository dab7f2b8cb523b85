// Checked reads and writes of a Java debuggee's memory.
#include "JavaMemory.h"

#include <cstring>

namespace dbk {

// Puts range and length checks around the raw memory calls, and bounds texts and link walks. Ends
// are computed in 64 bits, so 4 bytes at 0xFFFFFFFC pass and 5 are refused. A zero length succeeds
// without a raw call, and a false write may still have changed some bytes.
bool JavaMemory::read(uint32_t address, void* buf, uint64_t n) {
    if (n == 0) return true;
    if (uint64_t(address) + n > 0x100000000ull) return false;
    return readRaw(address, buf, size_t(n)) == n;
}

bool JavaMemory::write(uint32_t address, const void* buf, uint64_t n) {
    if (n == 0) return true;
    if (uint64_t(address) + n > 0x100000000ull) return false;
    return writeRaw(address, buf, size_t(n)) == n;
}

bool JavaMemory::cText(uint32_t address, uint32_t maxChars, std::string& out) {
    out.clear();
    if (address == 0) return false;
    char chunk[64];
    uint64_t at = address;
    // One character past the limit is collected to tell an exact fit from a longer text: with a
    // limit of 254, the 255th nonzero byte causes the cut.
    while (out.size() <= maxChars) {
        size_t want = sizeof chunk;
        if (at + want > 0x100000000ull) want = size_t(0x100000000ull - at);
        if (want == 0) break;
        size_t got = readRaw(uint32_t(at), chunk, want);
        if (got == 0) {
            // Read byte by byte near the end of readable memory.
            if (want > 1 && readRaw(uint32_t(at), chunk, 1) == 1)
                got = 1;
            else
                return !out.empty() || at != address;
        }
        for (size_t i = 0; i < got; ++i) {
            if (chunk[i] == 0) return true;
            out.push_back(chunk[i]);
            if (out.size() > maxChars) break;
        }
        at += got;
    }
    if (out.size() > maxChars) {
        out.resize(maxChars);
        out += kCutMark;
    }
    return true;
}

bool WalkGuard::visit(uint32_t address) {
    if (address == 0 || seen_.size() >= bound_) return false;
    return seen_.insert(address).second;
}

}  // namespace dbk
