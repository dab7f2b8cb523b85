// A PE file laid out as the loader maps it (headers, then each section at its address), for
// tests that read module images from memory.
#pragma once
#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace dbktest {

// Turns a PE file on disk into the byte layout it has once loaded, and reads the same file's
// export table through objdump, so tests can compare a lookup in memory with an independent
// answer. The two sides share relative addresses: mapImage puts each byte at its offset from the
// base, and objdumpExports gives offsets a test adds to a base of its choice. Header fields are
// read with le32, which needs four bytes left in the buffer at the given position.
inline uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}

// Empty when the file cannot be read.
inline std::vector<uint8_t> mapImage(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), {});
    // The DOS header takes 64 bytes, and its last four, at 60, hold the offset of the PE header.
    if (file.size() < 64) return {};
    uint32_t nt = le32(file, 60);
    // The optional header follows the 4-byte signature and the 20-byte file header, hence 24.
    uint32_t sizeOfImage = le32(file, nt + 24 + 56), sizeOfHeaders = le32(file, nt + 24 + 60);
    uint32_t sections = file[nt + 6] | file[nt + 7] << 8;
    uint32_t optSize = file[nt + 20] | file[nt + 21] << 8;
    // Zero filling stands for what the file does not store, such as the gaps between sections.
    std::vector<uint8_t> img(sizeOfImage, 0);
    std::copy(file.begin(), file.begin() + sizeOfHeaders, img.begin());
    for (uint32_t i = 0; i < sections; ++i) {
        size_t h = nt + 24 + optSize + 40 * i;
        uint32_t va = le32(file, h + 12), raw = le32(file, h + 16), off = le32(file, h + 20);
        // A section without file data, or one reaching past either buffer, is left as zeros.
        if (raw && off + raw <= file.size() && va + raw <= img.size())
            std::copy(file.begin() + off, file.begin() + off + raw, img.begin() + va);
    }
    return img;
}

// The image base the file asks for.
inline uint32_t imageBase(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> head(1024);
    in.read(reinterpret_cast<char*>(head.data()), std::streamsize(head.size()));
    uint32_t nt = le32(head, 60);
    return nt + 28 + 4 <= head.size() ? le32(head, nt + 24 + 28) : 0;
}

#ifndef _WIN32
// GNU objdump's reading of the file's export table: name -> (rva, forwarded). Natively only.
inline std::map<std::string, std::pair<uint32_t, bool>> objdumpExports(const std::string& objdump,
                                                                      const std::string& path) {
    std::string cmd = objdump + " -p " + path;
    FILE* p = popen(cmd.c_str(), "r");
    // objdump prints addresses and names in two separate tables, so addresses are kept by index
    // until the names arrive and can be joined to them.
    std::map<uint32_t, std::pair<uint32_t, bool>> byIndex;
    std::map<std::string, std::pair<uint32_t, bool>> out;
    char line[1024];
    int part = 0;
    while (p && fgets(line, sizeof line, p)) {
        std::string s(line);
        if (s.rfind("Export Address Table -- ", 0) == 0) part = 1;
        if (s.rfind("[Ordinal/Name Pointer] Table", 0) == 0) part = 2;
        unsigned idx = 0, biased = 0, rva = 0;
        char name[512];
        if (part == 1 && std::sscanf(line, " [%u] +base[%u] %x", &idx, &biased, &rva) == 3)
            byIndex[idx] = {rva, s.find("Forwarder") != std::string::npos};
        else if (part == 2 && std::sscanf(line, " [%u] %511s", &idx, name) == 2 &&
                 byIndex.count(idx))
            out[name] = byIndex[idx];
    }
    if (p) pclose(p);
    return out;
}
#endif

}  // namespace dbktest
