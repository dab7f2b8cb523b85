// Export lookup in a module image read from the debuggee: DOS and PE headers, the export
// directory, its name and ordinal tables, binary search by name, the walk, and forwarders.
// Every value read is checked before it is used.
#include <cstring>
#include <vector>

#include "DebuggeeMemory.h"

namespace dbk {

namespace {

constexpr uint32_t kMaxEntries = 0x10000;
constexpr int kMaxForwardDepth = 4;
constexpr size_t kNameRead = 256;

uint32_t le32(const uint8_t* b) {
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

bool readAll(DebuggeeMemory& m, uint64_t at, void* buf, size_t n) {
    if (n == 0) return true;
    if (at + n > 0x100000000ull) return false;
    return m.readRaw(uint32_t(at), buf, n) == n;
}

// Reads up to 256 bytes of a name; when the block runs into unreadable memory, what lies before
// the next page boundary is read instead. The text is ended with 0 after what was read.
size_t readName(DebuggeeMemory& m, uint64_t at, char (&out)[kNameRead + 1]) {
    out[0] = 0;
    if (at >= 0x100000000ull) return 0;
    size_t want = kNameRead;
    if (at + want > 0x100000000ull) want = size_t(0x100000000ull - at);
    size_t got = m.readRaw(uint32_t(at), out, want);
    if (got == 0) {
        size_t toPage = 4096 - size_t(at & 4095);
        if (toPage < want) got = m.readRaw(uint32_t(at), out, toPage);
    }
    if (got > want) got = 0;
    out[got] = 0;
    return got;
}

// The export directory of a module and its three tables.
struct ExportTables {
    uint32_t base = 0;
    uint32_t dirRva = 0, dirSize = 0;
    std::vector<uint32_t> functions, names;
    std::vector<uint16_t> ordinals;

    bool read(DebuggeeMemory& m, uint32_t moduleBase) {
        base = moduleBase;
        uint8_t dos[64], nt[120], dirs[128], dir[40];
        if (!readAll(m, base, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z') return false;
        uint32_t lfanew = le32(dos + 60);
        if (lfanew > 0x10000000) return false;
        uint64_t ntAt = uint64_t(base) + lfanew;
        if (!readAll(m, ntAt, nt, sizeof nt) || le32(nt) != 0x4550) return false;
        if ((nt[24] | nt[25] << 8) != 0x10B) return false;  // a 32-bit image only
        uint32_t dirCount = le32(nt + 116);
        if (dirCount < 1) return false;
        if (!readAll(m, ntAt + 120, dirs, 8)) return false;
        dirRva = le32(dirs), dirSize = le32(dirs + 4);
        if (dirRva == 0 || dirSize < 40) return false;
        if (!readAll(m, uint64_t(base) + dirRva, dir, sizeof dir)) return false;
        uint32_t nFuncs = le32(dir + 20), nNames = le32(dir + 24);
        if (nFuncs > kMaxEntries || nNames > kMaxEntries) return false;
        functions.resize(nFuncs);
        names.resize(nNames);
        ordinals.resize(nNames);
        std::vector<uint8_t> raw(size_t(nFuncs > nNames ? nFuncs : nNames) * 4);
        if (!readAll(m, uint64_t(base) + le32(dir + 28), raw.data(), 4 * size_t(nFuncs)))
            return false;
        for (uint32_t i = 0; i < nFuncs; ++i) functions[i] = le32(&raw[4 * i]);
        if (!readAll(m, uint64_t(base) + le32(dir + 32), raw.data(), 4 * size_t(nNames)))
            return false;
        for (uint32_t i = 0; i < nNames; ++i) names[i] = le32(&raw[4 * i]);
        if (!readAll(m, uint64_t(base) + le32(dir + 36), raw.data(), 2 * size_t(nNames)))
            return false;
        for (uint32_t i = 0; i < nNames; ++i) ordinals[i] = uint16_t(raw[2 * i] | raw[2 * i + 1] << 8);
        return true;
    }
    // The function word of name position i; false when its ordinal is out of range.
    bool function(uint32_t i, uint32_t& rva) const {
        if (ordinals[i] >= functions.size()) return false;
        rva = functions[ordinals[i]];
        return rva != 0;
    }
    bool forwarder(uint32_t rva) const { return rva >= dirRva && rva - dirRva <= dirSize; }
};

int compareName(const char* read, const char* name) {
    const auto* a = reinterpret_cast<const unsigned char*>(read);
    const auto* b = reinterpret_cast<const unsigned char*>(name);
    for (;; ++a, ++b) {
        if (*a != *b) return *a < *b ? -1 : 1;
        if (*a == 0) return 0;
    }
}

// Follows the forwarder text "MODULE.Name" at rva; an ordinal forward ("MODULE.#n") answers 0.
uint32_t follow(DebuggeeMemory& m, const ExportTables& t, uint32_t rva, ForwardResolver* r,
                int depth) {
    if (!r || depth >= kMaxForwardDepth) return 0;
    char text[kNameRead + 1];
    if (readName(m, uint64_t(t.base) + rva, text) == 0) return 0;
    char* dot = std::strrchr(text, '.');
    if (!dot || dot == text || dot[1] == 0 || dot[1] == '#') return 0;
    *dot = 0;
    return r->resolve(text, dot + 1, depth + 1);
}

}  // namespace

uint32_t findModuleExport(DebuggeeMemory& m, uint32_t base, const char* name,
                          ForwardResolver* resolver, int depth) {
    ExportTables t;
    if (!name || !t.read(m, base)) return 0;
    uint32_t lo = 0, hi = uint32_t(t.names.size());
    while (lo < hi) {
        uint32_t mid = lo + (hi - lo) / 2;
        char probe[kNameRead + 1];
        readName(m, uint64_t(base) + t.names[mid], probe);
        int c = compareName(probe, name);
        if (c < 0) {
            lo = mid + 1;
        } else if (c > 0) {
            hi = mid;
        } else {
            uint32_t fn = 0;
            if (!t.function(mid, fn)) return 0;
            if (t.forwarder(fn)) return follow(m, t, fn, resolver, depth);
            uint64_t addr = uint64_t(base) + fn;
            return addr < 0x100000000ull ? uint32_t(addr) : 0;
        }
    }
    return 0;
}

int32_t walkModuleExports(DebuggeeMemory& m, uint32_t base, ExportVisitor visit, void* user) {
    ExportTables t;
    if (!visit || !t.read(m, base)) return 0;
    int32_t visited = 0;
    for (uint32_t i = 0; i < t.names.size(); ++i) {
        char name[kNameRead + 1];
        if (readName(m, uint64_t(base) + t.names[i], name) == 0) break;
        ++visited;
        uint32_t fn = 0;
        if (!t.function(i, fn) || t.forwarder(fn)) continue;
        uint64_t addr = uint64_t(base) + fn;
        if (addr >= 0x100000000ull) continue;
        if (visit(user, name, uint32_t(addr)) == 0) break;
    }
    return visited + 1;
}

}  // namespace dbk
