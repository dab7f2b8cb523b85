// Section table of a PE file; names longer than 8 characters are "/N" offsets into the COFF
// string table that follows the symbol table.
#include "PeSections.h"

#include <cstdlib>
#include <cstring>

#include "ByteReader.h"

namespace xtal {

namespace {
// Reads a PE file's headers through FileSource and hands out section contents by name. read must
// succeed first: it goes from the DOS header to the COFF header, the optional header's image base
// and the section table, and fills sections. load then finds an entry by name and copies its bytes
// from the file, giving an empty vector where that cannot be done.
bool readExact(FileSource& f, uint64_t at, void* buf, size_t n) {
    return f.readAt(at, buf, n) == n;
}
}  // namespace

bool PeSections::read(FileSource& file) {
    sections.clear();
    uint8_t dos[64];
    if (!readExact(file, 0, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z') return false;
    ByteReader d(dos, sizeof dos);
    d.seek(60);
    uint32_t nt = d.u32();
    uint8_t hdr[24];
    if (!readExact(file, nt, hdr, sizeof hdr)) return false;
    ByteReader h(hdr, sizeof hdr);
    if (h.u32() != 0x4550) return false;
    h.skip(2);
    uint32_t count = h.u16();
    h.skip(4);
    uint32_t symbols = h.u32(), symbolCount = h.u32();
    uint32_t optSize = h.u16();
    uint8_t opt[32];
    if (optSize >= 32 && readExact(file, uint64_t(nt) + 24, opt, sizeof opt)) {
        ByteReader o(opt, sizeof opt);
        if (o.u16() == 0x10B) {
            o.seek(28);
            imageBase = o.u32();
        }
    }
    if (count > 96) return false;
    std::vector<uint8_t> table(size_t(count) * 40);
    if (!readExact(file, uint64_t(nt) + 24 + optSize, table.data(), table.size())) return false;
    // The string table: its size word, then the names.
    std::vector<char> strings;
    if (symbols) {
        // Symbol records take 18 bytes each: a table at 0x400 with 10 symbols puts the strings at
        // 0x400 + 180 = 0x4B4.
        uint64_t at = uint64_t(symbols) + 18ull * symbolCount;
        uint8_t sz[4];
        if (readExact(file, at, sz, 4)) {
            uint32_t n = uint32_t(sz[0]) | uint32_t(sz[1]) << 8 | uint32_t(sz[2]) << 16 |
                         uint32_t(sz[3]) << 24;
            if (n >= 4 && n < (64u << 20)) {
                // The size word counts itself and stays at the front, so "/4" indexes the first
                // name directly. The extra byte keeps the last name terminated.
                strings.resize(n + 1, 0);
                if (!readExact(file, at, strings.data(), n)) strings.clear();
            }
        }
    }
    for (uint32_t i = 0; i < count; ++i) {
        ByteReader s(&table[40 * i], 40);
        // An 8-character name has no terminator in the table; the ninth byte supplies it.
        char raw[9] = {};
        std::memcpy(raw, &table[40 * i], 8);
        PeSection sec;
        sec.name = raw;
        if (raw[0] == '/' && !strings.empty()) {
            unsigned long off = std::strtoul(raw + 1, nullptr, 10);
            if (off < strings.size()) sec.name = &strings[off];
        }
        s.seek(8);
        sec.virtualSize = s.u32();
        sec.rva = s.u32();
        sec.rawSize = s.u32();
        sec.rawOffset = s.u32();
        s.seek(36);
        sec.flags = s.u32();
        sections.push_back(sec);
    }
    return true;
}

const PeSection* PeSections::find(const char* name) const {
    for (const PeSection& s : sections)
        if (s.name == name) return &s;
    return nullptr;
}

std::vector<uint8_t> PeSections::load(FileSource& file, const char* name) const {
    const PeSection* s = find(name);
    if (!s || s->rawOffset == 0) return {};
    uint32_t n = s->rawSize;
    // The raw size is padded to the file alignment, so the virtual size cuts the tail: raw 0x200
    // with virtual 0x1A5 loads 0x1A5 bytes.
    if (s->virtualSize && s->virtualSize < n) n = s->virtualSize;
    if (n > (256u << 20)) return {};
    std::vector<uint8_t> bytes(n);
    if (file.readAt(s->rawOffset, bytes.data(), n) != n) return {};
    return bytes;
}

}  // namespace xtal
