// A module's file headers and section table, and the name in its export directory.
#include "ModuleFile.h"

#include <cstring>

namespace dbk {

namespace {
// Reads PE headers and sections from a file, and the export name from the debuggee's memory.
// readSectionRanges builds on readModuleHeader to find the section table and passes each name
// through keepSection; readExportName works apart from them on a loaded image.
uint32_t le32(const uint8_t* b) {
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}
bool readExact(ByteSource& f, uint32_t at, void* buf, size_t n) {
    return f.readAt(at, buf, n) == n;
}
}  // namespace

uint32_t ModuleHeader::word(size_t at) const {
    return le32(header + at);
}
uint32_t ModuleHeader::half(size_t at) const {
    return uint32_t(header[at]) | uint32_t(header[at + 1]) << 8;
}
uint32_t ModuleHeader::dirWord(size_t at) const {
    return le32(dirs + at);
}

bool readModuleHeader(ByteSource& file, ModuleHeader& h) {
    h = ModuleHeader{};
    uint8_t dos[64];
    if (!readExact(file, 0, dos, sizeof dos)) return false;
    h.lfanew = le32(dos + 60);
    // The limit also keeps the offset sums below from wrapping in 32 bits.
    if (h.lfanew > 0x10000000u) return false;
    if (!readExact(file, h.lfanew, h.header, sizeof h.header)) return false;
    // A short read is accepted here, since a small file may end early; exportDirectory() answers 0
    // unless all 128 bytes came.
    h.dirBytes = uint32_t(file.readAt(h.lfanew + 120, h.dirs, sizeof h.dirs));
    if (h.dirBytes > sizeof h.dirs) h.dirBytes = 0;
    return true;
}

// An 8-byte section name may lack an ending 0, so at most seven characters after the dot are
// copied and the last byte of rest stays 0. ".TEXT" is kept, ".textbss" is not.
bool keepSection(const uint8_t name[8]) {
    if (name[0] != '.') return true;
    char rest[8] = {};
    for (int i = 0; i < 7 && name[i + 1]; ++i) {
        char c = char(name[i + 1]);
        rest[i] = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    }
    for (const char* k : {"text", "code", "tls", "data"})
        if (std::strcmp(rest, k) == 0) return true;
    return false;
}

bool readSectionRanges(ByteSource& file, uint32_t base, std::vector<SectionRange>& out) {
    out.clear();
    ModuleHeader h;
    if (!readModuleHeader(file, h)) return false;
    // The table follows the directories, 8 bytes each: with lfanew 0x80 and 16 directories it
    // starts at 0x178.
    uint64_t at = uint64_t(h.lfanew) + 120 + 8ull * h.rvaAndSizes();
    uint32_t n = h.sectionCount();
    for (uint32_t i = 0; i < n; ++i, at += 40) {
        uint8_t s[40];
        if (at + 40 > 0xFFFFFFFFull || !readExact(file, uint32_t(at), s, sizeof s)) {
            // Ranges gathered so far are dropped, so a failure never leaves a partial list.
            out.clear();
            return false;
        }
        if (!keepSection(s)) continue;
        uint32_t characteristics = le32(s + 36);
        out.push_back({base + le32(s + 12), le32(s + 16), (characteristics & 0x20) ? 1u : 0u, 0});
    }
    return true;
}

bool readExportName(DebuggeeMemory& mem, uint32_t base, uint32_t dirRva, char (&name)[256]) {
    name[0] = 0;
    uint8_t dir[40];
    uint64_t at = uint64_t(base) + dirRva;
    if (at + sizeof dir > 0x100000000ull || mem.readRaw(uint32_t(at), dir, sizeof dir) != sizeof dir)
        return false;
    uint64_t p = uint64_t(base) + le32(dir + 12);
    size_t n = 0;
    for (; n < 255; ++n) {
        // Reading single bytes still yields the start of a name that runs into unreadable memory.
        uint8_t c = 0;
        if (p + n >= 0x100000000ull || mem.readRaw(uint32_t(p + n), &c, 1) != 1) break;
        name[n] = char(c);
        if (c == 0) break;
    }
    if (n == 255) name[255] = 0;
    else name[n] = 0;
    // An empty name also answers false, because its first 0 ends the loop with n at 0.
    return n > 0;
}

}  // namespace dbk
