// The memory checker's words in the debuggee: finding, arming, sequence numbers, the resume.
#include "RKChecker.h"

#include <cctype>
#include <cstring>

namespace dbk::rk {

// Handles the memory checker through words it exports. isCheckerModule recognises the module,
// locate must fill the record before the other calls use its addresses, and arm then switches
// reporting on. The sequence functions share one word with the checker and fall back on the
// caller's shadow; hit works out where a stopped thread resumes.
bool isCheckerModule(const char* name) {
    if (!name) return false;
    const char* base = name;
    for (const char* c = name; *c; ++c)
        if (*c == '\\' || *c == '/' || *c == ':') base = c + 1;
    const char* want = kModule;
    // Only the given name is raised to upper case, so kModule must be upper case itself. Both must
    // end together: "C:\BIN\rk32.dll" matches, "RK32.DLLX" does not.
    for (; *base && *want; ++base, ++want)
        if (std::toupper(static_cast<unsigned char>(*base)) != *want) return false;
    return *base == 0 && *want == 0;
}

bool locate(RKMemory& mem, RKRecord& rec) {
    const uint32_t stop = mem.exportAddress(kStopExport);
    const uint32_t brk = mem.exportAddress(kBreakExport);
    const uint32_t addr = mem.exportAddress(kAddrExport);
    const uint32_t errNum = mem.exportAddress(kErrNumExport);
    const uint32_t on = mem.exportAddress(kOnExport);
    if (!stop || !brk || !addr || !errNum || !on) return false;
    rec.stop = stop;
    rec.breakWord = brk;
    rec.addrWord = addr;
    rec.errNumWord = errNum;
    rec.onWord = on;
    return true;
}

bool readWord(RKMemory& mem, uint32_t address, uint32_t& value) {
    uint8_t b[4] = {};
    if (mem.read(address, b, 4) != 4) return false;
    value = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return true;
}

// A stored 0 and a failed read look alike here; callers that must tell them apart use the other
// overload.
uint32_t readWord(RKMemory& mem, uint32_t address) {
    uint32_t v = 0;
    return readWord(mem, address, v) ? v : 0;
}

bool writeWord(RKMemory& mem, uint32_t address, uint32_t value) {
    const uint8_t b[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                          uint8_t(value >> 24)};
    return mem.write(address, b, 4) == 4;
}

bool arm(RKMemory& mem, RKRecord& rec) {
    // The old break word is saved before it is overwritten; arming the same record twice would
    // save the 1 written the first time.
    if (!readWord(mem, rec.breakWord, rec.breakBefore)) return false;
    return writeWord(mem, rec.breakWord, 1) && writeWord(mem, rec.onWord, 1);
}

int32_t currentSeqNo(RKMemory& mem, const RKRecord& rec, int32_t shadow) {
    uint32_t word = 0;
    return readWord(mem, rec.errNumWord, word) ? int32_t(word) : shadow;
}

int32_t nextSeqNo(RKMemory& mem, const RKRecord& rec, int32_t& shadow) {
    // The sum is unsigned because signed overflow is undefined; 0x7FFFFFFF wraps to the lowest
    // negative number. A readable word of 41 gives 42 whatever the shadow held.
    shadow = int32_t(uint32_t(currentSeqNo(mem, rec, shadow)) + 1);
    // A failed write is ignored, as the shadow already holds the number to count on from.
    writeWord(mem, rec.errNumWord, uint32_t(shadow));
    return shadow;
}

void setSeqNo(RKMemory& mem, const RKRecord& rec, int32_t n, int32_t& shadow) {
    shadow = n;
    writeWord(mem, rec.errNumWord, uint32_t(n));
}

Resume hit(RKMemory& mem, RKRecord& rec, uint32_t esp) {
    Resume r;
    rec.lastAddress = readWord(mem, rec.addrWord);
    // A reported address of 0 (or one that cannot be read) would send the thread nowhere; it
    // then stays at the stop routine, which returns to the checker by itself.
    if (rec.lastAddress == 0) return r;
    r.valid = true;
    r.eip = rec.lastAddress;
    // Drops the stop routine's return address, one 4-byte word: esp 0x12FF00 becomes 0x12FF04.
    r.esp = esp + 4;
    return r;
}

}  // namespace dbk::rk
