// The memory checker's record over module images: the five words found in the stand-in RK32.DLL
// where GNU objdump reads its export table, arming, the sequence numbers kept in the debuggee,
// and where a thread at the stop routine goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DebuggeeMemory.h"
#include "MappedImage.h"
#include "RKChecker.h"

using namespace dbk;

namespace {

// A debuggee of one module image and one stack page; writes go to bytes not marked read-only.
class Debuggee : public RKMemory, public DebuggeeMemory {
  public:
    Debuggee(uint32_t base, std::vector<uint8_t> image) : base(base), image(std::move(image)) {}
    // All or nothing: a read that runs past the end of the image or the stack gives 0, not the
    // part that would fit.
    size_t readRaw(uint32_t address, void* buf, size_t n) override {
        uint8_t* at = locate(address, n);
        if (!at) return 0;
        std::memcpy(buf, at, n);
        return n;
    }
    uint32_t exportAddress(const char* name) override {
        // Counts the export lookups made through this interface.
        ++lookups;
        return findModuleExport(*this, base, name);
    }
    int32_t read(uint32_t address, void* buf, int32_t n) override {
        return int32_t(readRaw(address, buf, size_t(n)));
    }
    int32_t write(uint32_t address, const void* buf, int32_t n) override {
        // Only the exact start address is looked up, so a write that begins elsewhere and overlaps
        // a read-only word still goes through.
        if (readOnly.count(address)) return 0;
        uint8_t* at = locate(address, size_t(n));
        if (!at) return 0;
        std::memcpy(at, buf, size_t(n));
        return n;
    }
    // An unreadable word fails the test but still returns 0, so the remaining checks run.
    uint32_t word(uint32_t address) {
        uint32_t v = 0;
        EXPECT_EQ(readRaw(address, &v, 4), 4u) << std::hex << address;
        return v;
    }
    // The assertion leaves only this helper; the calling test is marked failed and goes on.
    void setWord(uint32_t address, uint32_t v) { ASSERT_EQ(write(address, &v, 4), 4); }

    // Base of the stack page, kept apart from the image bases used in these tests.
    static constexpr uint32_t kStack = 0x00200000;
    uint32_t base;
    std::vector<uint8_t> image;
    std::vector<uint8_t> stack = std::vector<uint8_t>(4096, 0);
    // Being in the map is what makes an address read-only; the stored value is not looked at.
    std::map<uint32_t, bool> readOnly;
    int lookups = 0;

  private:
    // Gives the host bytes behind a debuggee range, or null unless all n bytes lie in one region.
    // The sums are 64-bit, so a range near the top of the address space cannot wrap round and seem
    // to fit.
    uint8_t* locate(uint32_t address, size_t n) {
        if (address >= base && uint64_t(address) + n <= uint64_t(base) + image.size())
            return image.data() + (address - base);
        if (address >= kStack && uint64_t(address) + n <= uint64_t(kStack) + stack.size())
            return stack.data() + (address - kStack);
        return nullptr;
    }
};

}  // namespace

TEST(RKChecker, ModuleNameComparesWithoutCaseAndByBaseName) {
    // Only the part after the last slash or backslash counts, and it must match in full: a
    // directory called RK32.DLL does not make other.dll the checker.
    const struct {
        const char* name;
        bool expected;
    } cases[] = {
        {"RK32.DLL", true},          {"rk32.dll", true},
        {"Rk32.Dll", true},          {"C:\\prog\\RK32.DLL", true},
        {"Z:/tmp/rk32.dll", true},   {"RK32.DL", false},
        {"RK32.DLLX", false},        {"XRK32.DLL", false},
        {"RK32", false},             {"", false},
        {"C:\\RK32.DLL\\other.dll", false},
    };
    for (const auto& c : cases) EXPECT_EQ(rk::isCheckerModule(c.name), c.expected) << c.name;
    EXPECT_FALSE(rk::isCheckerModule(nullptr));
}

TEST(RKChecker, SequenceNumbersLiveInTheErrorNumberWord) {
    Debuggee d(0x10000000, std::vector<uint8_t>(0x1000, 0));
    RKRecord rec;
    rec.errNumWord = 0x10000400;
    // The shadow starts at 3 and the word at 41, so the checks below show that the word in the
    // debuggee wins while it can be read, and that the shadow then follows it.
    int32_t shadow = 3;
    d.setWord(rec.errNumWord, 41);  // the checker counted errors of its own
    EXPECT_EQ(rk::currentSeqNo(d, rec, shadow), 41);
    EXPECT_EQ(rk::nextSeqNo(d, rec, shadow), 42);
    EXPECT_EQ(d.word(rec.errNumWord), 42u);
    EXPECT_EQ(shadow, 42);
    EXPECT_EQ(rk::nextSeqNo(d, rec, shadow), 43);
    rk::setSeqNo(d, rec, 7, shadow);
    EXPECT_EQ(d.word(rec.errNumWord), 7u);
    EXPECT_EQ(shadow, 7);
    EXPECT_EQ(rk::nextSeqNo(d, rec, shadow), 8);
    d.setWord(rec.errNumWord, 0xffffffff);  // wraps like the 32-bit word it is
    EXPECT_EQ(rk::nextSeqNo(d, rec, shadow), 0);
}

TEST(RKChecker, AWordGoneWithItsModuleCountsOnFromTheShadow) {
    Debuggee d(0x10000000, std::vector<uint8_t>(0x1000, 0));
    // The address lies in neither the image nor the stack page, so reads and writes of the word
    // both fail.
    RKRecord gone;
    gone.errNumWord = 0x30000000;  // nothing there any more
    int32_t shadow = 57;
    EXPECT_EQ(rk::readWord(d, gone.errNumWord), 0u);  // a short read gives 0 ...
    EXPECT_EQ(rk::currentSeqNo(d, gone, shadow), 57);  // ... but the count goes on
    EXPECT_EQ(rk::nextSeqNo(d, gone, shadow), 58);
    EXPECT_EQ(rk::nextSeqNo(d, gone, shadow), 59);
    // The write cannot succeed, but the shadow still takes 70, and the next number is 71.
    rk::setSeqNo(d, gone, 70, shadow);
    EXPECT_EQ(rk::nextSeqNo(d, gone, shadow), 71);
}

TEST(RKChecker, StopRoutineReturnsToTheReportedAddress) {
    Debuggee d(0x10000000, std::vector<uint8_t>(0x1000, 0));
    RKRecord rec;
    rec.addrWord = 0x10000500;
    // The middle of the stack page. Its bytes stay zero, so a resume address such as 0x00401234
    // can only come from the address word and not from the stack.
    const uint32_t esp = Debuggee::kStack + 0x800;
    const struct {
        uint32_t reported;
        bool valid;
        uint32_t eip, esp;
    } cases[] = {
        {0x00401234, true, 0x00401234, esp + 4},
        {0x7ffffffe, true, 0x7ffffffe, esp + 4},
        {0, false, 0, 0},  // nothing reported: the thread stays where it is
    };
    for (const auto& c : cases) {
        d.setWord(rec.addrWord, c.reported);
        rk::Resume r = rk::hit(d, rec, esp);
        EXPECT_EQ(r.valid, c.valid) << std::hex << c.reported;
        // The record takes the reported value in each case, also the 0 that gives no resume.
        EXPECT_EQ(rec.lastAddress, c.reported);
        if (r.valid) {
            EXPECT_EQ(r.eip, c.eip);
            EXPECT_EQ(r.esp, c.esp);
        }
    }
    // When the address word cannot be read, the outcome is that of a reported 0, and the earlier
    // lastAddress of 0x1234 is cleared, not kept.
    RKRecord unreadable;
    unreadable.addrWord = 0x50000000;
    unreadable.lastAddress = 0x1234;
    EXPECT_FALSE(rk::hit(d, unreadable, esp).valid);
    EXPECT_EQ(unreadable.lastAddress, 0u);
}

#if defined(RK32_FIXTURE_DLL) && defined(DBK_OBJDUMP)
namespace {

class RKCheckerStandIn : public ::testing::Test {
  protected:
    void SetUp() override {
        // The image is placed at the base the file asks for, so addresses in the debuggee equal
        // those objdump prints in its disassembly and no relocation is needed.
        base = dbktest::imageBase(RK32_FIXTURE_DLL);
        auto img = dbktest::mapImage(RK32_FIXTURE_DLL);
        ASSERT_FALSE(img.empty()) << RK32_FIXTURE_DLL;
        // The debuggee is built here and not as a plain member because its constructor needs the
        // base and the image.
        d = std::make_unique<Debuggee>(base, std::move(img));
        exports = dbktest::objdumpExports(DBK_OBJDUMP, RK32_FIXTURE_DLL);
    }
    uint32_t objdumpAddress(const char* name) {
        auto it = exports.find(name);
        EXPECT_NE(it, exports.end()) << name;
        // A missing name has already failed the test above; returning 0 avoids reading through the
        // end iterator.
        return it == exports.end() ? 0 : base + it->second.first;
    }
    uint32_t base = 0;
    std::unique_ptr<Debuggee> d;
    std::map<std::string, std::pair<uint32_t, bool>> exports;
};

// objdump -d's instruction at address: "ret", "jmp", ...
std::string objdumpInstruction(uint32_t address) {
    char cmd[1024];
    // A range of one byte is enough for objdump to decode the instruction that begins there.
    std::snprintf(cmd, sizeof cmd, "%s -d --start-address=0x%x --stop-address=0x%x %s", DBK_OBJDUMP,
                  address, address + 1, RK32_FIXTURE_DLL);
    FILE* p = popen(cmd, "r");
    char line[512];
    std::string found;
    while (p && fgets(line, sizeof line, p)) {
        unsigned at = 0;
        char bytes[64], mnemonic[64];
        // A disassembly line is address, tab, hex bytes, tab, mnemonic. Title and label lines do
        // not match all three fields, and comparing the address drops a line for another place.
        if (std::sscanf(line, " %x:\t%63[0-9a-f ]\t%63s", &at, bytes, mnemonic) == 3 &&
            at == address)
            found = mnemonic;
    }
    if (p) pclose(p);
    return found;
}

}  // namespace

TEST_F(RKCheckerStandIn, FindsTheFiveWordsWhereObjdumpReadsTheExportTable) {
    RKRecord rec;
    // locate finds the addresses through the export lookup in the mapped image, while the expected
    // ones come from objdump reading the file.
    ASSERT_TRUE(rk::locate(*d, rec));
    EXPECT_EQ(rec.stop, objdumpAddress("_RK_DBG_STOP"));
    EXPECT_EQ(rec.breakWord, objdumpAddress("_RK_DBG_BREAK"));
    EXPECT_EQ(rec.addrWord, objdumpAddress("_RK_DBG_ADDR"));
    EXPECT_EQ(rec.errNumWord, objdumpAddress("__rk_errnum"));
    EXPECT_EQ(rec.onWord, objdumpAddress("_RK_DBG_ON"));
    // Five distinct words, and a stop routine that only returns: a thread sent on from there
    // with its stack popped by one word is where the routine's own return would take it.
    std::vector<uint32_t> words = {rec.breakWord, rec.addrWord, rec.errNumWord, rec.onWord};
    std::sort(words.begin(), words.end());
    // After sorting it is enough to compare neighbours: a gap of at least 4 means that no two
    // words coincide or overlap.
    for (size_t i = 1; i < words.size(); ++i) EXPECT_GE(words[i] - words[i - 1], 4u);
    EXPECT_EQ(objdumpInstruction(rec.stop), "ret");
}

TEST_F(RKCheckerStandIn, ArmingSetsTheBreakAndOnWordsAndKeepsTheBreakWord) {
    RKRecord rec;
    ASSERT_TRUE(rk::locate(*d, rec));
    // As loaded, every word is 0.
    for (uint32_t w : {rec.breakWord, rec.addrWord, rec.errNumWord, rec.onWord})
        EXPECT_EQ(d->word(w), 0u);
    // A value other than 0 and 1 shows that arm saves what was there before it writes 1:
    // breakBefore must be 5.
    d->setWord(rec.breakWord, 5);
    ASSERT_TRUE(rk::arm(*d, rec));
    EXPECT_EQ(rec.breakBefore, 5u);
    EXPECT_EQ(d->word(rec.breakWord), 1u);
    EXPECT_EQ(d->word(rec.onWord), 1u);
    // Arming leaves the address and error number words as they were.
    EXPECT_EQ(d->word(rec.addrWord), 0u);
    EXPECT_EQ(d->word(rec.errNumWord), 0u);
    // A word that cannot be written fails the arming.
    RKRecord again;
    ASSERT_TRUE(rk::locate(*d, again));
    // The write to this word now returns 0 instead of 4, and arm must report that.
    d->readOnly[again.onWord] = true;
    EXPECT_FALSE(rk::arm(*d, again));
}

TEST_F(RKCheckerStandIn, AModuleWithoutOneOfTheWordsIsNoChecker) {
    // The export name table is searched by name: hiding one name hides that export.
    for (const char* name : {"_RK_DBG_STOP", "_RK_DBG_BREAK", "_RK_DBG_ADDR", "__rk_errnum",
                             "_RK_DBG_ON"}) {
        auto img = dbktest::mapImage(RK32_FIXTURE_DLL);
        // The terminating zero is part of the search, so a longer text that merely continues the
        // name is not taken for it.
        auto at = std::search(img.begin(), img.end(), name, name + std::strlen(name) + 1);
        ASSERT_NE(at, img.end()) << name;
        *(at + 1) = '?';
        // With its second character replaced, _RK_DBG_STOP reads _?K_DBG_STOP: the length and the
        // tables stay the same, and only the lookup by name fails.
        Debuggee damaged(base, std::move(img));
        RKRecord rec;
        // A marker value, to show that a failed locate leaves the caller's record alone even when
        // the other four names are found.
        rec.stop = 0x1234;
        EXPECT_FALSE(rk::locate(damaged, rec)) << name;
        EXPECT_EQ(rec.stop, 0x1234u) << name;  // untouched
    }
}
#endif
