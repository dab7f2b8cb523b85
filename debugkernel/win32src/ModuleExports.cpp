// Export lookup in a module image read from the debuggee: DOS and PE headers, the export
// directory, its name and ordinal tables. Every value read is checked before it is used.
#include <cstring>

#include "DebuggeeMemory.h"

namespace dbk {

namespace {

bool word32(DebuggeeMemory& m, uint64_t at, uint32_t& out) {
    if (at + 4 > 0x100000000ull) return false;
    uint8_t b[4];
    if (m.readRaw(uint32_t(at), b, 4) != 4) return false;
    out = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return true;
}

bool word16(DebuggeeMemory& m, uint64_t at, uint32_t& out) {
    if (at + 2 > 0x100000000ull) return false;
    uint8_t b[2];
    if (m.readRaw(uint32_t(at), b, 2) != 2) return false;
    out = uint32_t(b[0]) | uint32_t(b[1]) << 8;
    return true;
}

// Compares the 0-terminated name at address with name, reading a few bytes at a time.
bool sameName(DebuggeeMemory& m, uint64_t at, const char* name) {
    size_t len = std::strlen(name) + 1;
    char chunk[32];
    for (size_t done = 0; done < len;) {
        size_t n = len - done < sizeof chunk ? len - done : sizeof chunk;
        if (at + done + n > 0x100000000ull) return false;
        if (m.readRaw(uint32_t(at + done), chunk, n) != n) return false;
        if (std::memcmp(chunk, name + done, n) != 0) return false;
        done += n;
    }
    return true;
}

}  // namespace

uint32_t findModuleExport(DebuggeeMemory& m, uint32_t base, const char* name) {
    constexpr uint32_t kMaxNames = 0x10000;
    uint32_t mz = 0, lfanew = 0, sig = 0, magic = 0, dirRva = 0, dirSize = 0;
    if (!word16(m, base, mz) || mz != 0x5A4D) return 0;
    if (!word32(m, uint64_t(base) + 60, lfanew) || lfanew > 0x10000000) return 0;
    uint64_t nt = uint64_t(base) + lfanew;
    if (!word32(m, nt, sig) || sig != 0x4550) return 0;
    if (!word16(m, nt + 24, magic) || magic != 0x10B) return 0;  // a 32-bit image only
    uint32_t dirCount = 0;
    if (!word32(m, nt + 24 + 92, dirCount) || dirCount < 1) return 0;
    if (!word32(m, nt + 24 + 96, dirRva) || !word32(m, nt + 24 + 100, dirSize)) return 0;
    if (dirRva == 0 || dirSize < 40) return 0;
    uint64_t dir = uint64_t(base) + dirRva;
    uint32_t nFuncs = 0, nNames = 0, funcs = 0, names = 0, ords = 0;
    if (!word32(m, dir + 20, nFuncs) || !word32(m, dir + 24, nNames) ||
        !word32(m, dir + 28, funcs) || !word32(m, dir + 32, names) || !word32(m, dir + 36, ords))
        return 0;
    if (nNames > kMaxNames) nNames = kMaxNames;
    for (uint32_t i = 0; i < nNames; ++i) {
        uint32_t nameRva = 0, ordinal = 0, fn = 0;
        if (!word32(m, uint64_t(base) + names + 4ull * i, nameRva)) return 0;
        if (!sameName(m, uint64_t(base) + nameRva, name)) continue;
        if (!word16(m, uint64_t(base) + ords + 2ull * i, ordinal) || ordinal >= nFuncs) return 0;
        if (!word32(m, uint64_t(base) + funcs + 4ull * ordinal, fn) || fn == 0) return 0;
        if (fn >= dirRva && fn - dirRva < dirSize) return 0;  // forwarded to another module
        uint64_t addr = uint64_t(base) + fn;
        return addr < 0x100000000ull ? uint32_t(addr) : 0;
    }
    return 0;
}

}  // namespace dbk
