// Helpers of the reader tests: a module file in memory, running a tool and reading its lines.
#pragma once
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "FileBytes.h"
#include "PeSections.h"

namespace xtal::test {

inline bool fileExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The lines a command writes to its standard output.
inline std::vector<std::string> runTool(const std::string& cmd) {
    std::vector<std::string> out;
    FILE* p = popen(cmd.c_str(), "r");
    char line[4096];
    while (p && fgets(line, sizeof line, p)) out.emplace_back(line);
    if (p) pclose(p);
    return out;
}

// The line of the source file holding the marker "LINE:name"; 0 when absent.
inline int markerLine(const std::string& source, const std::string& name) {
    std::ifstream in(source);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n)
        if (line.find("LINE:" + name + " ") != std::string::npos ||
            line.find("LINE:" + name + "*") != std::string::npos)
            return n;
    return 0;
}

// A module image as the loader lays it out (sections at their addresses, 32-bit base
// relocations applied) plus whatever else a test puts in, byte by byte.
class ImageMemory {
  public:
    void load(FileSource& file, uint32_t base) {
        PeSections pe;
        pe.read(file);
        for (const PeSection& s : pe.sections) {
            std::vector<uint8_t> bytes(s.virtualSize > s.rawSize ? s.virtualSize : s.rawSize, 0);
            file.readAt(s.rawOffset, bytes.data(), s.rawSize < bytes.size() ? s.rawSize : bytes.size());
            for (size_t i = 0; i < bytes.size(); ++i) mem[base + s.rva + uint32_t(i)] = bytes[i];
        }
        std::vector<uint8_t> reloc = pe.load(file, ".reloc");
        uint32_t delta = base - pe.imageBase;
        auto u32 = [&](size_t at) {
            return uint32_t(reloc[at]) | uint32_t(reloc[at + 1]) << 8 | uint32_t(reloc[at + 2]) << 16 |
                   uint32_t(reloc[at + 3]) << 24;
        };
        for (size_t at = 0; delta && at + 8 <= reloc.size();) {
            uint32_t page = u32(at), size = u32(at + 4);
            if (size < 8 || at + size > reloc.size()) break;
            for (size_t e = at + 8; e + 2 <= at + size; e += 2) {
                uint16_t entry = uint16_t(reloc[e] | reloc[e + 1] << 8);
                if (entry >> 12 == 3) {
                    uint32_t a = base + page + (entry & 0xfff);
                    word(a, word(a) + delta);
                }
            }
            at += size;
        }
    }
    bool read(uint32_t a, void* buf, uint32_t n) {
        for (uint32_t i = 0; i < n; ++i) {
            auto it = mem.find(a + i);
            if (it == mem.end()) return false;
            static_cast<uint8_t*>(buf)[i] = it->second;
        }
        return true;
    }
    bool write(uint32_t a, const void* buf, uint32_t n) {
        for (uint32_t i = 0; i < n; ++i)
            if (!mem.count(a + i)) return false;
        for (uint32_t i = 0; i < n; ++i) mem[a + i] = static_cast<const uint8_t*>(buf)[i];
        return true;
    }
    void word(uint32_t a, uint32_t v) {
        for (int i = 0; i < 4; ++i) mem[a + uint32_t(i)] = uint8_t(v >> (8 * i));
    }
    uint32_t word(uint32_t a) {
        uint8_t b[4] = {};
        read(a, b, 4);
        return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
    std::map<uint32_t, uint8_t> mem;
};

// Symbol addresses from nm.
inline std::map<std::string, uint32_t> nmSymbols(const std::string& exe) {
    std::map<std::string, uint32_t> out;
    for (const std::string& line : runTool("i686-w64-mingw32-nm " + exe)) {
        char name[256];
        unsigned addr;
        char kind;
        if (std::sscanf(line.c_str(), "%x %c %255s", &addr, &kind, name) == 3) out[name] = addr;
    }
    return out;
}

}  // namespace xtal::test
