// The exception-event breakpoint's hook records and reports over a fake debuggee memory.
#include "XEvHooks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace dbk;

namespace {

// Checks arming, sharing, forgetting and hitting of hook records, then the building of native and
// Java reports. The hook tests write a record straight into a fake 0x6000-byte memory at
// 0x00400000, pass it to XEvHooks, and judge the result by the record's bytes and by how often the
// fake was asked to plant or remove. The native report tests copy a record out of that memory
// themselves, so they need no arming first. The addresses here all lie inside the window, which
// ends at 0x00406000.
constexpr uint32_t kBase = 0x00400000;
constexpr uint32_t kRecordA = 0x00404000;
constexpr uint32_t kRecordB = 0x00404100;
constexpr uint32_t kHookA = 0x00401230;
constexpr uint32_t kNameAt = 0x00405000;

// Memory from kBase, readable up to its size; writes past readOnlyFrom fail.
class FakeDebuggee : public XEvHost {
  public:
    // The non-zero fill keeps a text without a terminator from ending by luck in a zero byte of
    // fresh memory.
    FakeDebuggee() : bytes(0x6000, 0xEE) {}
    size_t read(uint32_t address, void* buf, size_t n) override {
        size_t k = avail(address, n);
        if (k) std::memcpy(buf, bytes.data() + (address - kBase), k);
        return k;
    }
    size_t write(uint32_t address, const void* buf, size_t n) override {
        // Only the start address is compared, and a refused write returns 0 without touching
        // memory. With the default limit of 0xFFFFFFFF, writes inside the window go through.
        if (address >= readOnlyFrom) return 0;
        size_t k = avail(address, n);
        if (k) std::memcpy(bytes.data() + (address - kBase), buf, k);
        ++writes;
        return k;
    }
    bool plantHook(uint32_t address) override {
        // Counting the calls rather than noting a flag lets a test see a second planting at the
        // same address.
        ++planted[address];
        return true;
    }
    void removeHook(uint32_t address) override { ++removed[address]; }

    void putWord(uint32_t address, uint32_t v) { std::memcpy(at(address), &v, 4); }
    uint32_t word(uint32_t address) {
        uint32_t v;
        std::memcpy(&v, at(address), 4);
        return v;
    }
    // There is no range check here, so the caller must pass an address inside the window. The
    // test's own writes go through this pointer and so ignore readOnlyFrom.
    uint8_t* at(uint32_t address) { return bytes.data() + (address - kBase); }
    // A record: hook address, kind, word, the type name's length and address.
    void putRecord(uint32_t record, uint32_t hook, uint32_t kind = 0, uint32_t word = 0,
                   uint32_t len = 0, uint32_t text = 0) {
        // The filler makes a stray write show up even in bytes outside the named words, because
        // the arming test compares the whole record.
        std::memset(at(record), 0x5A, DebuggerHookData::kSize);
        putWord(record + DebuggerHookData::kHookAddress, hook);
        putWord(record + DebuggerHookData::kDebuggerPresent, 0);
        putWord(record + DebuggerHookData::kKind, kind);
        putWord(record + DebuggerHookData::kWord, word);
        putWord(record + DebuggerHookData::kTextLength, len);
        putWord(record + DebuggerHookData::kText, text);
    }

    std::vector<uint8_t> bytes;
    uint32_t readOnlyFrom = 0xFFFFFFFF;
    int writes = 0;
    std::map<uint32_t, int> planted, removed;

  private:
    size_t avail(uint32_t address, size_t n) const {
        // The end is held in 64 bits and the count is cut to what remains. A 13-byte read at
        // 0x00405FFC therefore yields 4 bytes, while an address below the window or at its end
        // yields 0.
        uint64_t end = uint64_t(kBase) + bytes.size();
        if (address < kBase || address >= end) return 0;
        return size_t(std::min<uint64_t>(n, end - address));
    }
};

// Reads up to the first zero byte, so it relies on the report builder having terminated the text.
std::string reportText(const uint8_t* r, uint32_t at) {
    return reinterpret_cast<const char*>(r + at);
}

uint32_t reportWord(const uint8_t* r, uint32_t at) {
    uint32_t v;
    std::memcpy(&v, r + at, 4);
    return v;
}

TEST(XEvHooks, ArmingSetsOnlyTheDebuggerWordAndPlantsAtTheHookAddress) {
    FakeDebuggee d;
    d.putRecord(kRecordA, kHookA, 7, 9);
    // Taken before arming, this copy is then patched in the debugger word alone, so the comparison
    // fails if arming alters any other byte of the record.
    std::vector<uint8_t> before(d.at(kRecordA), d.at(kRecordA) + DebuggerHookData::kSize);
    XEvHooks hooks;
    ASSERT_TRUE(hooks.plantModule(d, kRecordA));
    EXPECT_EQ(d.word(kRecordA + DebuggerHookData::kDebuggerPresent), 1u);
    before[DebuggerHookData::kDebuggerPresent] = 1;
    before[DebuggerHookData::kDebuggerPresent + 1] = 0;
    EXPECT_EQ(std::vector<uint8_t>(d.at(kRecordA), d.at(kRecordA) + DebuggerHookData::kSize),
              before);
    EXPECT_EQ(d.planted[kHookA], 1);
    ASSERT_NE(hooks.find(kHookA), nullptr);
    EXPECT_EQ(hooks.find(kHookA)->record, kRecordA);
    // A module is armed once however often the breakpoint is planted.
    EXPECT_FALSE(hooks.plantModule(d, kRecordA));
    EXPECT_EQ(d.planted[kHookA], 1);
    EXPECT_EQ(hooks.size(), 1u);
}

// A refusal has to be complete: plantModule returns false, no hook is planted and no module is
// counted. Each case gets a fresh fake, so nothing carries over from the one before.
TEST(XEvHooks, RecordsThatCannotBeArmedLeaveNothingBehind) {
    struct Case {
        const char* what;
        uint32_t record;
        uint32_t hook;
        uint32_t readOnlyFrom;
    } cases[] = {
        {"no hook address", kRecordA, 0, 0xFFFFFFFF},
        {"record past the readable memory", kBase + 0x6000 - 60, kHookA, 0xFFFFFFFF},
        {"record not readable at all", 0x00100000, kHookA, 0xFFFFFFFF},
        {"record not writable", kRecordA, kHookA, kBase},
        {"null record", 0, kHookA, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDebuggee d;
        // A full record is laid down only where it fits. The case that starts 60 bytes before the
        // end gets just its hook address, so the refusal there comes from the short record and not
        // from a missing hook. Addresses below the window get nothing, as at() would point outside
        // the buffer.
        if (c.record >= kBase && c.record + 120 <= kBase + 0x6000) {
            d.putRecord(c.record, c.hook);
        } else if (c.record >= kBase && c.record < kBase + 0x6000) {
            d.putWord(c.record + DebuggerHookData::kHookAddress, c.hook);
        }
        d.readOnlyFrom = c.readOnlyFrom;
        XEvHooks hooks;
        EXPECT_FALSE(hooks.plantModule(d, c.record));
        EXPECT_TRUE(d.planted.empty());
        EXPECT_EQ(hooks.size(), 0u);
        // Only the case without a hook address passes this condition. Its memory is writable, so
        // an unchanged 0 shows that the debugger word was not set ahead of the refusal.
        if (c.record == kRecordA && c.readOnlyFrom == 0xFFFFFFFF) {
            EXPECT_EQ(d.word(kRecordA + DebuggerHookData::kDebuggerPresent), 0u);
        }
    }
}

// The second call still succeeds and sets its own record's debugger word, although the hook is
// already in place and is not planted again. Removal likewise happens once per hook address, not
// once per record.
TEST(XEvHooks, ModulesSharingAHookShareOneCallback) {
    FakeDebuggee d;
    d.putRecord(kRecordA, kHookA);
    d.putRecord(kRecordB, kHookA);
    XEvHooks hooks;
    ASSERT_TRUE(hooks.plantModule(d, kRecordA));
    ASSERT_TRUE(hooks.plantModule(d, kRecordB));
    EXPECT_EQ(d.planted[kHookA], 1);
    EXPECT_EQ(d.word(kRecordB + DebuggerHookData::kDebuggerPresent), 1u);
    hooks.removeAll(d);
    EXPECT_EQ(d.removed[kHookA], 1);
    EXPECT_EQ(hooks.size(), 0u);
    EXPECT_EQ(hooks.find(kHookA), nullptr);
    // Planted again after the removal, the modules are armed anew.
    EXPECT_TRUE(hooks.plantModule(d, kRecordA));
    EXPECT_EQ(d.planted[kHookA], 2);
}

TEST(XEvHooks, AnUnloadedModuleIsForgottenAndArmedAfreshWhenItComesBack) {
    // The module value is passed along with the record and is not derived from the record's
    // address: kModuleB lies outside the fake's window, while its records at 0x00404100 and
    // 0x00404200 lie inside it.
    constexpr uint32_t kModuleA = 0x00400000, kModuleB = 0x00410000;
    constexpr uint32_t kHookB = 0x00401300;
    FakeDebuggee d;
    d.putRecord(kRecordA, kHookA);
    d.putRecord(kRecordB, kHookA);  // sharing A's hook
    d.putRecord(kRecordB + 0x100, kHookB);
    XEvHooks hooks;
    ASSERT_TRUE(hooks.plantModule(d, kRecordA, kModuleA));
    ASSERT_TRUE(hooks.plantModule(d, kRecordB, kModuleB));
    ASSERT_TRUE(hooks.plantModule(d, kRecordB + 0x100, kModuleB));
    hooks.forgetModule(d, kModuleB);
    // B's own hook goes; the one A still names stays.
    EXPECT_EQ(d.removed[kHookB], 1);
    // count() looks the address up without inserting it, as operator[] would.
    EXPECT_EQ(d.removed.count(kHookA), 0u);
    EXPECT_EQ(hooks.size(), 1u);
    EXPECT_FALSE(hooks.armed(kRecordB));
    DebuggerHookData copy;
    EXPECT_FALSE(hooks.hit(d, kHookB, copy));
    EXPECT_TRUE(hooks.hit(d, kHookA, copy));
    // The module loaded again (its record fresh from the file) is armed again.
    d.putRecord(kRecordB + 0x100, kHookB);
    EXPECT_TRUE(hooks.plantModule(d, kRecordB + 0x100, kModuleB));
    // The fake's counts add up over the whole test, so 2 means the first planting plus the one
    // after the reload.
    EXPECT_EQ(d.planted[kHookB], 2);
    EXPECT_EQ(d.word(kRecordB + 0x100 + DebuggerHookData::kDebuggerPresent), 1u);
    hooks.forgetModule(d, 0x00420000);  // a module without records
    EXPECT_EQ(hooks.size(), 2u);
    hooks.forgetModule(d, kModuleA);
    // A was the last module naming this hook, so only now is it removed. The record armed again
    // for B remains.
    EXPECT_EQ(d.removed[kHookA], 1);
    EXPECT_EQ(hooks.size(), 1u);
}

// The copy is made at the time of the hit, so it must hold the kind and word written after arming,
// together with the debugger word that arming set to 1. The hook address has to match exactly: one
// byte further on is no hit.
TEST(XEvHooks, AHitCopiesTheRecordAsTheRunTimeLeftIt) {
    FakeDebuggee d;
    d.putRecord(kRecordA, kHookA);
    XEvHooks hooks;
    ASSERT_TRUE(hooks.plantModule(d, kRecordA));
    // The run-time fills the record, then runs its hook.
    d.putWord(kRecordA + DebuggerHookData::kKind, EventCatch);
    d.putWord(kRecordA + DebuggerHookData::kWord, 0xCAFE0001);
    DebuggerHookData copy;
    ASSERT_TRUE(hooks.hit(d, kHookA, copy));
    EXPECT_EQ(copy.word(DebuggerHookData::kKind), uint32_t(EventCatch));
    EXPECT_EQ(copy.word(DebuggerHookData::kWord), 0xCAFE0001u);
    EXPECT_EQ(copy.word(DebuggerHookData::kDebuggerPresent), 1u);
    EXPECT_FALSE(hooks.hit(d, kHookA + 1, copy));
}

// The rows map a record's kind to the report's code and say which fields go with it. Throw and
// catch carry both the word and the type name, while destructor, unexpected and terminated carry
// the word only. The remaining kinds, including the values 11 and 0xFFFFFFFF, give code 0 with an
// empty report, even though the record does hold a word and a name.
TEST(XEvHooks, NativeReportOfEachKind) {
    const char name[] = "std::runtime_error";
    struct Case {
        uint32_t kind;
        int32_t code;
        bool value;
        bool text;
    } cases[] = {
        {EventNull, 0, false, false},
        {EventThrow, 3, true, true},
        {EventCatch, 5, true, true},
        {EventDestructor, 6, true, false},
        {EventUnexpected, 8, true, false},
        {EventTerminated, 7, true, false},
        {EventListLast, 0, false, false},
        {EventListMore, 0, false, false},
        {EventListEmpty, 0, false, false},
        {EventRawExceptionStart, 0, false, false},
        {EventRawExceptionFinish, 0, false, false},
        {11, 0, false, false},
        {0xFFFFFFFF, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        FakeDebuggee d;
        std::memcpy(d.at(kNameAt), name, sizeof name);
        d.putRecord(kRecordA, kHookA, c.kind, 0x12345678, sizeof name - 1, kNameAt);
        DebuggerHookData copy;
        std::memcpy(copy.bytes, d.at(kRecordA), DebuggerHookData::kSize);
        uint8_t out[XEvReport::kSize];
        // With the buffer pre-filled, the zero words and the empty text expected below can only
        // come from the builder writing them.
        std::memset(out, 0xAB, sizeof out);
        EXPECT_EQ(makeNativeXEvReport(d, copy, out), c.code);
        EXPECT_EQ(reportWord(out, 0), uint32_t(c.code));
        EXPECT_EQ(reportWord(out, 4), c.value ? 0x12345678u : 0u);
        EXPECT_EQ(reportWord(out, 8), 0u);
        EXPECT_EQ(reportText(out, XEvReport::kNativeTextAt), c.text ? name : "");
    }
}

// The text ends at whichever comes first: the given length, a zero byte, the end of readable
// memory or 255 characters. Huge lengths are cut and not refused, so 0xFFFFFFFF still yields 255
// characters.
TEST(XEvHooks, NativeReportTextIsBoundedByItsLengthAndWhatCanBeRead) {
    std::string longName(400, 'T');
    struct Case {
        const char* what;
        uint32_t textAt;
        uint32_t length;
        std::string expected;
    } cases[] = {
        {"length shorter than the text", kNameAt, 3, "int"},
        {"length of the text", kNameAt, 13, "int const*[4]"},
        {"length past an embedded 0", kNameAt, 40, "int const*[4]"},
        {"no length", kNameAt, 0, ""},
        {"no text", 0, 13, ""},
        {"text not readable", 0x00100000, 13, ""},
        {"text running off the readable memory", kBase + 0x6000 - 4, 13, "tail"},
        {"length far beyond 255", kNameAt + 0x100, 0x7FFFFFFF, std::string(255, 'T')},
        {"length of -1", kNameAt + 0x100, 0xFFFFFFFF, std::string(255, 'T')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDebuggee d;
        // The 19 bytes are 13 of text, the embedded zero, "junk" and its terminator. A length of
        // 40 takes in all of them, yet the report must stop at 13.
        std::memcpy(d.at(kNameAt), "int const*[4]\0junk", 19);
        // These 400 characters are copied without a terminator, so the 255 expected come from the
        // limit alone.
        std::memcpy(d.at(kNameAt + 0x100), longName.data(), longName.size());
        // Only four bytes are left before the window ends. A request for 13 comes back short, and
        // the part that was read is kept as the text.
        std::memcpy(d.at(kBase + 0x6000 - 4), "tail", 4);
        d.putRecord(kRecordA, kHookA, EventThrow, 1, c.length, c.textAt);
        DebuggerHookData copy;
        std::memcpy(copy.bytes, d.at(kRecordA), DebuggerHookData::kSize);
        uint8_t out[XEvReport::kSize];
        EXPECT_EQ(makeNativeXEvReport(d, copy, out), XEvReport::kThrow);
        EXPECT_EQ(reportText(out, XEvReport::kNativeTextAt), c.expected);
    }
}

// A true first argument gives code 10 and false gives 9, both as the return value and in the
// report's first word. The text sits at its own offset, separate from the native one.
TEST(XEvHooks, JavaReportNamesTheClassAndWhetherItWasCaught) {
    uint8_t out[XEvReport::kSize];
    EXPECT_EQ(makeJavaXEvReport(true, "java.lang.ArithmeticException", out), 10);
    EXPECT_EQ(reportWord(out, 0), 10u);
    EXPECT_EQ(reportText(out, XEvReport::kJavaTextAt), "java.lang.ArithmeticException");
    // The buffer still holds the longer class name from the call before, so "Boom" reads back
    // correctly only if the builder ends it with a zero.
    EXPECT_EQ(makeJavaXEvReport(false, "Boom", out), 9);
    EXPECT_EQ(reportWord(out, 0), 9u);
    EXPECT_EQ(reportText(out, XEvReport::kJavaTextAt), "Boom");
    std::string huge(1000, 'x');
    EXPECT_EQ(makeJavaXEvReport(false, huge, out), 9);
    EXPECT_EQ(reportText(out, XEvReport::kJavaTextAt), std::string(255, 'x'));
    // An empty name must still write its terminator, or the 255 characters of the previous report
    // would show through.
    EXPECT_EQ(makeJavaXEvReport(true, "", out), 10);
    EXPECT_EQ(reportText(out, XEvReport::kJavaTextAt), "");
}

}  // namespace
