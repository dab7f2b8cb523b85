// Module files: which sections give ranges, the ranges of Wine's DLLs against GNU objdump's
// section table, and damaged headers.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "ModuleFile.h"

using namespace dbk;

namespace {

// Checks how a module file's section table becomes address ranges: which section names are kept,
// in what order, with which size and code flag, and what happens when headers are cut short. Bytes
// serves a byte vector as the file, with short reads at its end like a real one. Most tests feed
// it images from imageWith, which writes just the fields set there and leaves the rest zero; the
// last one loads Wine's DLLs and compares the ranges with objdump's section list.
class Bytes : public ByteSource {
  public:
    explicit Bytes(std::vector<uint8_t> b) : b_(std::move(b)) {}
    size_t readAt(uint32_t offset, void* buf, size_t n) override {
        if (offset >= b_.size()) return 0;
        size_t take = b_.size() - offset < n ? b_.size() - offset : n;
        std::memcpy(buf, b_.data() + offset, take);
        return take;
    }

  private:
    std::vector<uint8_t> b_;
};

void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// An image whose section table holds the given names, each 0x1000 apart, code flag on the first.
std::vector<uint8_t> imageWith(const std::vector<std::string>& names) {
    // The section table starts at 0x80 + 120 + 128 = 0x178, behind 16 directories of 8 bytes each,
    // so 0x400 bytes have room for 16 section headers of 40 bytes.
    std::vector<uint8_t> b(0x400, 0);
    b[0] = 'M', b[1] = 'Z';
    put32(b, 60, 0x80);
    put32(b, 0x80, 0x4550);
    b[0x80 + 6] = uint8_t(names.size());
    put32(b, 0x80 + 40, 0x1234);  // AddressOfEntryPoint
    put32(b, 0x80 + 116, 16);     // NumberOfRvaAndSizes
    for (size_t i = 0; i < names.size(); ++i) {
        size_t h = 0x80 + 120 + 128 + 40 * i;
        // A section name is an 8-byte field padded with zeros; a name of eight or more characters
        // fills it and has no terminator.
        std::memcpy(&b[h], names[i].data(), names[i].size() < 8 ? names[i].size() : 8);
        put32(b, h + 12, 0x1000 * uint32_t(i + 1));
        // The raw sizes grow with the index, so a range paired with the wrong section shows. The
        // virtual size at h + 8 stays 0.
        put32(b, h + 16, 0x200 * uint32_t(i + 1));
        // The first value marks code that can be read and executed, the second initialised data
        // that can be read and written.
        put32(b, h + 36, i == 0 ? 0x60000020 : 0xc0000040);
    }
    return b;
}

}  // namespace

TEST(ModuleFile, SectionNamesThatGiveRanges) {
    // Letter case does not matter, and the whole field counts: .textbss and .text followed by a
    // byte 1 are refused although both begin with .text.
    const struct {
        const char* name;
        bool kept;
    } cases[] = {{".text", true},  {".TEXT", true},  {"CODE", true},    {"DATA", true},
                 {".tls", true},   {".data", true},  {".CODE", true},   {".idata", false},
                 {".edata", false}, {".rsrc", false}, {".reloc", false}, {".rdata", false},
                 {".textbss", false}, {"/4", true},  {".text\1", false}};
    for (auto c : cases) {
        // The array has no room for a terminator when the name has eight characters, as .textbss
        // does, so keepSection has to stop at eight bytes.
        uint8_t raw[8] = {};
        std::memcpy(raw, c.name, std::strlen(c.name) < 8 ? std::strlen(c.name) : 8);
        EXPECT_EQ(keepSection(raw), c.kept) << c.name;
    }
}

TEST(ModuleFile, RangesComeInSectionTableOrderWithTheirCodeFlag) {
    Bytes file(imageWith({".text", ".rdata", "CODE", ".idata", ".tls", "DATA", ".reloc"}));
    std::vector<SectionRange> r;
    ASSERT_TRUE(readSectionRanges(file, 0x400000, r));
    // Of seven sections .rdata, .idata and .reloc drop out. CODE is the third in the table, so it
    // starts at 0x400000 + 0x3000 and has size 3 * 0x200 = 0x600.
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].start, 0x401000u);
    EXPECT_EQ(r[0].size, 0x200u);
    EXPECT_EQ(r[0].code, 1u);
    EXPECT_EQ(r[1].start, 0x403000u);  // CODE
    EXPECT_EQ(r[1].size, 0x600u);
    // The flag comes from the section's characteristics and not from its name: CODE is not the
    // first section, so imageWith gave it data flags.
    EXPECT_EQ(r[1].code, 0u);
    EXPECT_EQ(r[2].start, 0x405000u);  // .tls
    EXPECT_EQ(r[3].start, 0x406000u);  // DATA
    ModuleHeader h;
    ASSERT_TRUE(readModuleHeader(file, h));
    EXPECT_EQ(h.entryPoint(), 0x1234u);
    EXPECT_FALSE(h.isDll());
    EXPECT_EQ(h.exportDirectory(), 0u);
}

TEST(ModuleFile, ShortSectionTableGivesNoRanges) {
    auto bytes = imageWith({".text", ".data"});
    // The cut leaves the first section header whole and half of the second. The read must fail as
    // a whole and not report .text alone.
    bytes.resize(0x80 + 120 + 128 + 40 + 20);
    Bytes file(bytes);
    std::vector<SectionRange> r;
    EXPECT_FALSE(readSectionRanges(file, 0x400000, r));
    EXPECT_TRUE(r.empty());
    // Thirty bytes end before offset 60, where the position of the PE header would be.
    Bytes tiny(std::vector<uint8_t>(30, 0));
    ModuleHeader h;
    EXPECT_FALSE(readModuleHeader(tiny, h));
    EXPECT_FALSE(readSectionRanges(tiny, 0, r));
}

#if defined(DBK_OBJDUMP) && defined(WINE_DLL_DIR)
TEST(ModuleFile, RangesOfWineDllsAgreeWithObjdump) {
    for (const char* dll : {"kernel32.dll", "ntdll.dll", "user32.dll", "msvcrt.dll"}) {
        std::string path = std::string(WINE_DLL_DIR) + "/" + dll;
        std::ifstream in(path, std::ios::binary);
        Bytes file(std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {}));
        // objdump -h: index, name, size, VMA; the flags line says CODE. Long names stand as
        // "/N" in the file and are kept.
        struct Section {
            std::string name;
            uint32_t vma;
            bool code;
        };
        std::vector<Section> sections;
        std::string cmd = std::string(DBK_OBJDUMP) + " -h " + path;
        FILE* p = popen(cmd.c_str(), "r");
        char line[512];
        while (p && fgets(line, sizeof line, p)) {
            unsigned idx, size, vma;
            char name[256];
            // Only a section's first line starts with a number and matches all four fields. The
            // flags line after it does not, and it belongs to the section added last.
            if (std::sscanf(line, " %u %255s %x %x", &idx, name, &size, &vma) == 4) {
                sections.push_back({name, vma, false});
            } else if (!sections.empty() && std::strstr(line, "CODE")) {
                sections.back().code = true;
            }
        }
        if (p) pclose(p);
        ASSERT_GT(sections.size(), 3u) << dll;
        // objdump's addresses include the image base the file asks for, so it is read from the
        // header and subtracted before the test's own base is added.
        uint32_t imageBase = 0;
        {
            ModuleHeader h;
            ASSERT_TRUE(readModuleHeader(file, h));
            imageBase = h.word(24 + 28);
        }
        std::vector<SectionRange> r;
        ASSERT_TRUE(readSectionRanges(file, 0x10000000, r)) << dll;
        // k steps through the ranges while the loop steps through objdump's sections. It moves
        // only for kept ones, so both lists must have the same order.
        size_t k = 0;
        for (auto& s : sections) {
            uint8_t raw[8] = {};
            // objdump shows the full long name, while the file's field holds a slash and a number;
            // a lone slash is enough to take the same path.
            if (s.name.size() > 8) raw[0] = '/';
            else std::memcpy(raw, s.name.data(), s.name.size());
            if (!keepSection(raw)) continue;
            ASSERT_LT(k, r.size()) << dll << " " << s.name;
            EXPECT_EQ(r[k].start, 0x10000000 + (s.vma - imageBase)) << dll << " " << s.name;
            EXPECT_EQ(r[k].code, s.code ? 1u : 0u) << dll << " " << s.name;
            ++k;
        }
        // Ranges left over here would be ones that objdump's list does not account for.
        EXPECT_EQ(k, r.size()) << dll;
    }
}
#endif
