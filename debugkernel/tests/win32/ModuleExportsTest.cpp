// Export lookup over module images: Wine's own DLLs checked against GNU objdump's export table,
// and damaged images made by hand.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "FakeMemory.h"

using dbk::findModuleExport;
using dbktest::FakeMemory;

namespace {

void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
void put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v), b[at + 1] = uint8_t(v >> 8);
}

// A small image with one export directory at 0x200 holding the given (name, rva) pairs.
std::vector<uint8_t> image(const std::vector<std::pair<std::string, uint32_t>>& exports) {
    std::vector<uint8_t> b(0x1000, 0);
    b[0] = 'M', b[1] = 'Z';
    put32(b, 60, 0x80);
    put32(b, 0x80, 0x4550);
    put16(b, 0x80 + 24, 0x10B);
    put32(b, 0x80 + 24 + 92, 16);
    put32(b, 0x80 + 24 + 96, 0x200);
    put32(b, 0x80 + 24 + 100, 0x100);
    uint32_t n = uint32_t(exports.size());
    put32(b, 0x200 + 20, n);
    put32(b, 0x200 + 24, n);
    put32(b, 0x200 + 28, 0x300);
    put32(b, 0x200 + 32, 0x340);
    put32(b, 0x200 + 36, 0x380);
    uint32_t text = 0x400;
    for (uint32_t i = 0; i < n; ++i) {
        put32(b, 0x300 + 4 * i, exports[i].second);
        put32(b, 0x340 + 4 * i, text);
        put16(b, 0x380 + 2 * i, i);
        for (char c : exports[i].first) b[text++] = uint8_t(c);
        b[text++] = 0;
    }
    return b;
}

}  // namespace

TEST(ModuleExports, FindsNamedExportsAndRefusesDamagedImages) {
    const uint32_t base = 0x10000000;
    auto good = image({{"Alpha", 0x1234}, {"VirtualAlloc", 0x5678}, {"Forward", 0x210}});
    struct Case {
        const char* what;
        void (*damage)(std::vector<uint8_t>&);
        const char* name;
        uint32_t expected;
    };
    const Case cases[] = {
        {"plain", [](std::vector<uint8_t>&) {}, "VirtualAlloc", base + 0x5678},
        {"first", [](std::vector<uint8_t>&) {}, "Alpha", base + 0x1234},
        {"a prefix is no match", [](std::vector<uint8_t>&) {}, "Virtual", 0},
        {"longer is no match", [](std::vector<uint8_t>&) {}, "VirtualAllocEx", 0},
        {"forwarded", [](std::vector<uint8_t>&) {}, "Forward", 0},
        {"no MZ", [](std::vector<uint8_t>& b) { b[0] = 'X'; }, "Alpha", 0},
        {"header offset outside", [](std::vector<uint8_t>& b) { put32(b, 60, 0x7ffffff0); },
         "Alpha", 0},
        {"64-bit image", [](std::vector<uint8_t>& b) { put16(b, 0x80 + 24, 0x20B); }, "Alpha", 0},
        {"no directories", [](std::vector<uint8_t>& b) { put32(b, 0x80 + 24 + 92, 0); }, "Alpha",
         0},
        {"ordinal beyond functions", [](std::vector<uint8_t>& b) { put16(b, 0x380, 9); }, "Alpha",
         0},
        {"name pointer outside", [](std::vector<uint8_t>& b) { put32(b, 0x340, 0xfffffff0); },
         "Alpha", 0},
        {"function table wraps", [](std::vector<uint8_t>& b) { put32(b, 0x200 + 28, 0xfffffffc); },
         "Alpha", 0},
        {"huge name count", [](std::vector<uint8_t>& b) { put32(b, 0x200 + 24, 0xffffffff); },
         "Nothing", 0},
    };
    for (const Case& c : cases) {
        auto bytes = good;
        c.damage(bytes);
        FakeMemory mem(base, bytes);
        EXPECT_EQ(findModuleExport(mem, base, c.name), c.expected) << c.what;
    }
}

#if defined(DBK_OBJDUMP) && defined(WINE_DLL_DIR)
namespace {

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}

// The DLL file laid out as the loader maps it: headers, then each section at its address.
std::vector<uint8_t> mapImage(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), {});
    uint32_t nt = le32(file, 60);
    uint32_t sizeOfImage = le32(file, nt + 24 + 56), sizeOfHeaders = le32(file, nt + 24 + 60);
    uint32_t sections = file[nt + 6] | file[nt + 7] << 8;
    uint32_t optSize = file[nt + 20] | file[nt + 21] << 8;
    std::vector<uint8_t> img(sizeOfImage, 0);
    std::copy(file.begin(), file.begin() + sizeOfHeaders, img.begin());
    for (uint32_t i = 0; i < sections; ++i) {
        size_t h = nt + 24 + optSize + 40 * i;
        uint32_t va = le32(file, h + 12), raw = le32(file, h + 16), off = le32(file, h + 20);
        if (raw && off + raw <= file.size() && va + raw <= img.size())
            std::copy(file.begin() + off, file.begin() + off + raw, img.begin() + va);
    }
    return img;
}

// objdump's export table: name -> (rva, forwarded).
std::map<std::string, std::pair<uint32_t, bool>> objdumpExports(const std::string& path) {
    std::string cmd = std::string(DBK_OBJDUMP) + " -p " + path;
    FILE* p = popen(cmd.c_str(), "r");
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

}  // namespace

TEST(ModuleExports, AgreesWithObjdumpOnWineDlls) {
    const uint32_t base = 0x7b000000;
    for (const char* dll : {"kernel32.dll", "ntdll.dll", "user32.dll"}) {
        std::string path = std::string(WINE_DLL_DIR) + "/" + dll;
        auto exports = objdumpExports(path);
        ASSERT_GT(exports.size(), 100u) << path;
        FakeMemory mem(base, mapImage(path));
        int checked = 0, i = 0;
        for (auto& [name, e] : exports) {
            if (i++ % 5 != 0 && name != "VirtualAlloc" && name != "RtlUnwind") continue;
            uint32_t expected = e.second ? 0 : base + e.first;
            EXPECT_EQ(findModuleExport(mem, base, name.c_str()), expected) << dll << " " << name;
            ++checked;
        }
        EXPECT_GT(checked, 20) << dll;
    }
}
#endif
