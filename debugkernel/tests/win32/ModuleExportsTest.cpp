// Export lookup over module images: Wine's own DLLs checked against GNU objdump's export table,
// and damaged images made by hand.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "FakeMemory.h"
#include "MappedImage.h"

using dbk::findModuleExport;
using dbk::walkModuleExports;
using dbktest::FakeMemory;
using dbktest::mapImage;

namespace {

// Checks export lookup and export walking in three ways: on small images built here byte by byte,
// on damaged copies of them, and on Wine's DLLs with objdump as the reference. A test builds or
// maps an image, places it at a base in a fake memory and compares the answers with base plus
// relative address. Forwarded exports, whose address points at text inside the export directory,
// need a resolver; NameResolver calls the lookup again on another image of the same ImageSet. The
// Wine tests are built only when both objdump and the DLL directory are configured.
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
    // The PE header sits at 0x80, so the optional header starts at 0x80 + 24; its magic 0x10B
    // marks a 32-bit image.
    put32(b, 60, 0x80);
    put32(b, 0x80, 0x4550);
    put16(b, 0x80 + 24, 0x10B);
    put32(b, 0x80 + 24 + 92, 16);
    // The first data directory is the export directory. With its size 0x100 it covers 0x200 up to
    // 0x300, and an export whose rva falls in there counts as a forwarder.
    put32(b, 0x80 + 24 + 96, 0x200);
    put32(b, 0x80 + 24 + 100, 0x100);
    uint32_t n = uint32_t(exports.size());
    put32(b, 0x200 + 20, n);
    put32(b, 0x200 + 24, n);
    // The function, name and ordinal arrays start at 0x300, 0x340 and 0x380, with the name texts
    // from 0x400. The 0x40 bytes between the first two leave room for 16 exports; a 17th function
    // entry would run into the name pointers.
    put32(b, 0x200 + 28, 0x300);
    put32(b, 0x200 + 32, 0x340);
    put32(b, 0x200 + 36, 0x380);
    uint32_t text = 0x400;
    for (uint32_t i = 0; i < n; ++i) {
        put32(b, 0x300 + 4 * i, exports[i].second);
        put32(b, 0x340 + 4 * i, text);
        // Each name's ordinal equals its index, so the name and function arrays run in parallel
        // until a test changes one of them.
        put16(b, 0x380 + 2 * i, i);
        for (char c : exports[i].first) b[text++] = uint8_t(c);
        b[text++] = 0;
    }
    return b;
}

}  // namespace

// The undamaged cases come first, which shows that the zeros further down result from the damage
// and not from a poor image.
TEST(ModuleExports, FindsNamedExportsAndRefusesDamagedImages) {
    const uint32_t base = 0x10000000;
    // Forward gets 0x210, inside the directory's range, which makes it a forwarder; the other two
    // lie outside it. The names are given in ascending order, as a PE name table requires.
    auto good = image({{"Alpha", 0x1234}, {"Forward", 0x210}, {"VirtualAlloc", 0x5678}});
    struct Case {
        const char* what;
        void (*damage)(std::vector<uint8_t>&);
        const char* name;
        uint32_t expected;
    };
    // Each damage function changes one field. Ordinal 9 points past the three functions, and a
    // function table at 0xfffffffc added to the base 0x10000000 wraps to 0x0ffffffc, just below
    // the image. The huge name count is paired with a name that is not there, so the search cannot
    // end early on a match.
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
        // A fresh copy for each case keeps one damage from reaching the next.
        auto bytes = good;
        c.damage(bytes);
        FakeMemory mem(base, bytes);
        EXPECT_EQ(findModuleExport(mem, base, c.name), c.expected) << c.what;
    }
}

#if defined(DBK_OBJDUMP) && defined(WINE_DLL_DIR)
using dbktest::objdumpExports;

TEST(ModuleExports, AgreesWithObjdumpOnWineDlls) {
    // The base need not be the one the DLL asks for, because export addresses are relative to
    // wherever the image lies.
    const uint32_t base = 0x7b000000;
    for (const char* dll : {"kernel32.dll", "ntdll.dll", "user32.dll"}) {
        std::string path = std::string(WINE_DLL_DIR) + "/" + dll;
        auto exports = objdumpExports(DBK_OBJDUMP, path);
        // Without this check an objdump that failed to run would give an empty table, and the loop
        // below would compare nothing.
        ASSERT_GT(exports.size(), 100u) << path;
        FakeMemory mem(base, mapImage(path));
        int checked = 0, i = 0;
        for (auto& [name, e] : exports) {
            // Every fifth name, and those the kernel itself looks up (the scratch page's
            // allocation, the call stub's unwind, the Windows 95 terminate).
            bool needed = name == "VirtualAlloc" || name == "RtlUnwind" || name == "ExitThread";
            // The counter moves on for every name, also for the needed ones, so the sample stays
            // at positions 0, 5, 10 and so on.
            if (i++ % 5 != 0 && !needed) continue;
            // No resolver is passed here, so a forwarded name has to give 0.
            uint32_t expected = e.second ? 0 : base + e.first;
            EXPECT_EQ(findModuleExport(mem, base, name.c_str()), expected) << dll << " " << name;
            ++checked;
        }
        // At least 101 names sampled at every fifth position give 21 checks or more.
        EXPECT_GT(checked, 20) << dll;
    }
}
#endif

namespace {

// Several images, each at its own base.
class ImageSet : public dbk::DebuggeeMemory {
  public:
    void add(uint32_t base, std::vector<uint8_t> bytes) { images.emplace_back(base, std::move(bytes)); }
    // Reads what is there and returns the count, which may be less than n: 256 bytes asked at
    // offset 0xffc of a 0x1000-byte image give 4. An address in none of the images gives 0.
    size_t readRaw(uint32_t address, void* buf, size_t n) override {
        for (auto& [base, bytes] : images) {
            // Testing address < base first keeps the unsigned subtraction from wrapping.
            if (address < base || address - base >= bytes.size()) continue;
            size_t at = address - base, take = bytes.size() - at < n ? bytes.size() - at : n;
            std::memcpy(buf, bytes.data() + at, take);
            return take;
        }
        return 0;
    }
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> images;
};

// Resolves forwarders by module name (no extension, any letter case) among the set's images.
class NameResolver : public dbk::ForwardResolver {
  public:
    // The memory is held by reference and must outlive the resolver. The keys of bases must be
    // lower case, since resolve folds the module name before looking it up.
    NameResolver(dbk::DebuggeeMemory& m, std::map<std::string, uint32_t> bases)
        : mem(m), bases(std::move(bases)) {}
    uint32_t resolve(const char* module, const char* name, int depth) override {
        std::string key(module);
        for (char& c : key) c = char(std::tolower(static_cast<unsigned char>(c)));
        auto it = bases.find(key);
        // Requests for unknown modules are counted too; the cycle test uses the count to see that
        // the chain ends.
        ++calls;
        // Passing this resolver and the depth on lets a target that is itself a forwarder be
        // followed further, while the lookup can still tell how deep the chain is.
        return it == bases.end() ? 0 : findModuleExport(mem, it->second, name, this, depth);
    }
    dbk::DebuggeeMemory& mem;
    std::map<std::string, uint32_t> bases;
    int calls = 0;
};

// Collects what a walk reports; a negative stopAfter lets the walk run to its end.
struct Visit {
    std::vector<std::pair<std::string, uint32_t>> seen;
    int stopAfter = -1;
};
// The walk's callback: nonzero asks for the next export, 0 stops. With stopAfter 1 the first call
// stores one entry, 1 < 1 is false, and the walk ends there.
int32_t record(void* user, const char* name, uint32_t address) {
    auto* v = static_cast<Visit*>(user);
    v->seen.emplace_back(name, address);
    return v->stopAfter < 0 || int(v->seen.size()) < v->stopAfter;
}

}  // namespace

TEST(ModuleExports, ForwarderIsFollowedThroughTheResolverAndNeverAnswersItsText) {
    const uint32_t a = 0x10000000, b = 0x20000000;
    ImageSet set;
    // Both forwarders point into the directory's range but beyond its own fields, so their texts
    // can be written there without harming the tables.
    set.add(a, image({{"Alpha", 0x1234}, {"Forward", 0x2a0}, {"Ordinal", 0x2c0}}));
    auto target = image({{"Target", 0x777}});
    // Both images are added before a reference into the set is taken, as a later add could move
    // the vector's elements.
    set.add(b, target);
    // The forwarder texts inside the export directory's range [0x200, 0x300].
    auto& bytes = set.images[0].second;
    // The 13 bytes are the 12 characters and the terminating zero.
    std::memcpy(&bytes[0x2a0], "OTHER.Target", 13);
    std::memcpy(&bytes[0x2c0], "OTHER.#5", 9);
    NameResolver with(set, {{"other", b}});
    EXPECT_EQ(findModuleExport(set, a, "Forward", &with), b + 0x777);
    // The text names an ordinal, #5, and the target image exports only the name Target, so the
    // answer is 0 and not the address of the text.
    EXPECT_EQ(findModuleExport(set, a, "Ordinal", &with), 0u);
    // With a resolver that does not know the module, or with no resolver at all, the forwarder
    // gives 0.
    NameResolver without(set, {});
    EXPECT_EQ(findModuleExport(set, a, "Forward", &without), 0u);
    EXPECT_EQ(findModuleExport(set, a, "Forward"), 0u);
    // A cycle of forwarders ends.
    std::memcpy(&bytes[0x2a0], "SELF.Forward", 13);
    // Forward now names itself in the same module, so each resolve leads back to the same text
    // until the lookup gives up.
    NameResolver self(set, {{"self", a}});
    EXPECT_EQ(findModuleExport(set, a, "Forward", &self), 0u);
    EXPECT_LE(self.calls, 5);
}

TEST(ModuleExports, WalkSkipsForwardersAndCountsTheNamesVisited) {
    const uint32_t base = 0x10000000;
    auto bytes = image({{"Alpha", 0x1234}, {"Forward", 0x210}, {"Zulu", 0x5678}});
    FakeMemory mem(base, bytes);
    Visit all;
    // The result is the number of names visited plus one. Forward is visited and counted but not
    // handed to the callback: three names give 4, with two entries seen.
    EXPECT_EQ(walkModuleExports(mem, base, &record, &all), 4);
    ASSERT_EQ(all.seen.size(), 2u);
    EXPECT_EQ(all.seen[0], std::make_pair(std::string("Alpha"), base + 0x1234));
    EXPECT_EQ(all.seen[1], std::make_pair(std::string("Zulu"), base + 0x5678));
    Visit first;
    first.stopAfter = 1;
    // Stopped at the first name, the walk has visited one, hence 2.
    EXPECT_EQ(walkModuleExports(mem, base, &record, &first), 2);
    EXPECT_EQ(first.seen.size(), 1u);
}

TEST(ModuleExports, NameAtTheEndOfReadableMemoryComparesWhatWasRead) {
    // The last name sits in the final bytes of the image: a 256-byte read there runs out.
    const uint32_t base = 0x10000000;
    auto bytes = image({{"Alpha", 0x1234}, {"Zulu", 0x5678}});
    // The second name pointer moves from the text at 0x406 to 0xffc. The four letters then fill
    // the image to its last byte, with no terminating zero after them.
    put32(bytes, 0x340 + 4, 0xffc);
    bytes[0xffc] = 'Z', bytes[0xffd] = 'u', bytes[0xffe] = 'l', bytes[0xfff] = 'u';
    FakeMemory mem(base, bytes);
    EXPECT_EQ(findModuleExport(mem, base, "Zulu"), base + 0x5678);
    // The bytes read begin with Zul, yet a shorter name must not match a longer one, even where
    // memory ends right behind it.
    EXPECT_EQ(findModuleExport(mem, base, "Zul"), 0u);
    EXPECT_EQ(findModuleExport(mem, base, "Alpha"), base + 0x1234);
}

#if defined(DBK_OBJDUMP) && defined(WINE_DLL_DIR)
TEST(ModuleExports, ForwardedExportsOfWineKernel32AgreeWithObjdump) {
    // The bases lie far enough apart to keep the images from overlapping, and the keys are lower
    // case as NameResolver needs them.
    const std::map<std::string, uint32_t> bases = {
        {"kernel32", 0x7b000000}, {"ntdll", 0x7bc00000}, {"kernelbase", 0x7a000000}};
    ImageSet set;
    std::map<std::string, std::map<std::string, std::pair<uint32_t, bool>>> tables;
    for (auto& [mod, base] : bases) {
        std::string path = std::string(WINE_DLL_DIR) + "/" + mod + ".dll";
        set.add(base, mapImage(path));
        tables[mod] = objdumpExports(DBK_OBJDUMP, path);
    }
    // objdump's forwarder text, "Forwarder RVA -- MODULE.Name", for kernel32's forwarded names.
    std::map<std::string, std::string> forwards;
    std::string cmd = std::string(DBK_OBJDUMP) + " -p " + WINE_DLL_DIR + "/kernel32.dll";
    // objdumpExports keeps only whether an export is forwarded, so the output is read a second
    // time for the texts, joined by index in the same way.
    FILE* p = popen(cmd.c_str(), "r");
    std::map<unsigned, std::string> byIndex;
    char line[1024];
    int part = 0;
    while (p && fgets(line, sizeof line, p)) {
        std::string s(line);
        if (s.rfind("Export Address Table -- ", 0) == 0) part = 1;
        if (s.rfind("[Ordinal/Name Pointer] Table", 0) == 0) part = 2;
        unsigned idx = 0;
        char text[512];
        // The marker is 17 characters long, which is why the text is scanned from f + 17.
        size_t f = s.find("Forwarder RVA -- ");
        if (part == 1 && f != std::string::npos && std::sscanf(line, " [%u]", &idx) == 1 &&
            std::sscanf(s.c_str() + f + 17, "%511s", text) == 1)
            byIndex[idx] = text;
        else if (part == 2 && std::sscanf(line, " [%u] %511s", &idx, text) == 2 &&
                 byIndex.count(idx))
            forwards[text] = byIndex[idx];
    }
    if (p) pclose(p);
    ASSERT_GT(forwards.size(), 100u);  // the named ones of its 243 forwarders
    NameResolver resolver(set, bases);
    int followed = 0;
    for (auto& [name, text] : forwards) {
        // Splitting at the last dot leaves any earlier dot in the module part.
        size_t dot = text.rfind('.');
        std::string mod = text.substr(0, dot), target = text.substr(dot + 1);
        for (char& c : mod) c = char(std::tolower(static_cast<unsigned char>(c)));
        // The expectation stays 0 unless the target module is one of the three loaded, objdump
        // lists the target there, and the target is not forwarded itself.
        uint32_t expected = 0;
        if (bases.count(mod) && tables[mod].count(target) && !tables[mod][target].second)
            expected = bases.at(mod) + tables[mod][target].first;
        EXPECT_EQ(findModuleExport(set, bases.at("kernel32"), name.c_str(), &resolver), expected)
            << name << " -> " << text;
        if (expected) ++followed;
    }
    // Agreement on zeros alone would prove little, so more than 50 forwarders must lead to a real
    // address.
    EXPECT_GT(followed, 50);
    EXPECT_EQ(findModuleExport(set, bases.at("kernel32"), "RtlUnwind", &resolver),
              bases.at("ntdll") + tables["ntdll"]["RtlUnwind"].first);
}

TEST(ModuleExports, WalkOfWineKernel32MatchesObjdump) {
    const uint32_t base = 0x7bc00000;
    std::string path = std::string(WINE_DLL_DIR) + "/kernel32.dll";
    auto exports = objdumpExports(DBK_OBJDUMP, path);
    FakeMemory mem(base, mapImage(path));
    Visit all;
    int32_t n = walkModuleExports(mem, base, &record, &all);
    // One more than the number of names, forwarded ones included, since the walk counts them all.
    EXPECT_EQ(n, int32_t(exports.size()) + 1);
    // Only exports that are not forwarded reach the callback, so their number must equal the
    // entries seen.
    size_t plain = 0;
    for (auto& [name, e] : exports) plain += e.second ? 0 : 1;
    ASSERT_EQ(all.seen.size(), plain);
    // A name objdump did not list would be inserted here with rva 0, and the comparison would then
    // expect the bare base.
    for (auto& [name, address] : all.seen) EXPECT_EQ(address, base + exports[name].first) << name;
}
#endif
