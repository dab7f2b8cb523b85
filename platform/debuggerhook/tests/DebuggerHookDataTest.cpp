// The record each throw and catch leaves for the debugger, seen at the hook point (wrapped by this
// test's link); type names checked against c++filt's demangling of the mangled names.
#include "DebuggerHookData.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

struct Seen {
    uint32_t kind, word, textLength, textWord;
    std::string text;
};
std::vector<Seen> gSeen;

}  // namespace

extern "C" void __wrap_debuggerHookPoint() {
    gSeen.push_back({__DebuggerHookData.kind, __DebuggerHookData.word,
                     __DebuggerHookData.textLength, __DebuggerHookData.text,
                     debuggerHookText()});
}

namespace demo {
struct Base {
    virtual ~Base() = default;
    int tag = 1;
};
struct Derived : Base {
    int more = 2;
};
template <typename A, typename B>
struct Box {
    A a;
    B b;
};
template <int N>
struct Deep {};
}  // namespace demo

namespace {

uint32_t low(const void* p) {
    return uint32_t(reinterpret_cast<uintptr_t>(p));
}

// c++filt's reading of a mangled type name.
std::string demangled(const char* mangled) {
    std::string cmd = std::string(CXXFILT) + " -t '" + mangled + "'";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return "";
    std::string out;
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

class DebuggerHookDataTest : public ::testing::Test {
  protected:
    void SetUp() override {
        gSeen.clear();
        __DebuggerHookData.debuggerPresent = 1;
    }
    void TearDown() override { __DebuggerHookData.debuggerPresent = 0; }

    // Throws value, catches it as Caught; the events seen and where the handler saw the object.
    template <typename Caught, typename T>
    const void* throwAndCatch(T value) {
        const void* at = nullptr;
        try {
            throw value;
        } catch (const Caught& e) {
            at = &e;
        }
        return at;
    }

    template <typename T>
    void expectThrowThenCatch(T value, const void* caughtAt) {
        std::string want = demangled(typeid(T).name());
        ASSERT_FALSE(want.empty());
        ASSERT_EQ(gSeen.size(), 2u);
        EXPECT_EQ(gSeen[0].kind, uint32_t(kDebuggerEventThrow));
        EXPECT_EQ(gSeen[1].kind, uint32_t(kDebuggerEventCatch));
        for (const Seen& s : gSeen) {
            EXPECT_EQ(s.text, want);
            EXPECT_EQ(s.textLength, want.size());
            EXPECT_EQ(s.textWord, low(debuggerHookText()));
            // The object thrown is the object the handler catches.
            EXPECT_EQ(s.word, low(caughtAt));
        }
        (void)value;
    }
};

TEST_F(DebuggerHookDataTest, NothingIsReportedWithoutADebugger) {
    __DebuggerHookData.debuggerPresent = 0;
    throwAndCatch<int>(5);
    throwAndCatch<std::runtime_error>(std::runtime_error("x"));
    EXPECT_TRUE(gSeen.empty());
    EXPECT_EQ(__DebuggerHookData.kind, 0u);
}

TEST_F(DebuggerHookDataTest, ThrowAndCatchOfEachTypeNameTheType) {
    {
        SCOPED_TRACE("int");
        const void* at = throwAndCatch<int>(42);
        expectThrowThenCatch(42, at);
    }
    gSeen.clear();
    {
        SCOPED_TRACE("std::runtime_error");
        const void* at = throwAndCatch<std::runtime_error>(std::runtime_error("boom"));
        expectThrowThenCatch(std::runtime_error("boom"), at);
    }
    gSeen.clear();
    {
        SCOPED_TRACE("a template of the program's");
        demo::Box<int, const char*> box{1, "x"};
        const void* at = throwAndCatch<demo::Box<int, const char*>>(box);
        expectThrowThenCatch(box, at);
    }
    gSeen.clear();
    {
        SCOPED_TRACE("a pointer");
        const char* text = "t";
        throwAndCatch<const char*>(text);
        ASSERT_EQ(gSeen.size(), 2u);
        EXPECT_EQ(gSeen[0].text, demangled(typeid(const char*).name()));
        EXPECT_EQ(gSeen[1].text, gSeen[0].text);
    }
}

// Caught through its base class, the object is still reported by its own type.
TEST_F(DebuggerHookDataTest, ACatchThroughTheBaseNamesTheThrownType) {
    const void* at = throwAndCatch<demo::Base>(demo::Derived());
    ASSERT_EQ(gSeen.size(), 2u);
    std::string want = demangled(typeid(demo::Derived).name());
    EXPECT_EQ(want, "demo::Derived");
    EXPECT_EQ(gSeen[0].text, want);
    EXPECT_EQ(gSeen[1].text, want);
    EXPECT_EQ(gSeen[1].word, low(at));
}

// A thrown object rethrown from a handler and caught again: one throw, two catches.
TEST_F(DebuggerHookDataTest, ARethrowIsCaughtAgain) {
    try {
        try {
            throw std::out_of_range("r");
        } catch (const std::exception&) {
            throw;
        }
    } catch (const std::out_of_range&) {
    }
    ASSERT_EQ(gSeen.size(), 3u);
    EXPECT_EQ(gSeen[0].kind, uint32_t(kDebuggerEventThrow));
    EXPECT_EQ(gSeen[1].kind, uint32_t(kDebuggerEventCatch));
    EXPECT_EQ(gSeen[2].kind, uint32_t(kDebuggerEventCatch));
    for (const Seen& s : gSeen) EXPECT_EQ(s.text, "std::out_of_range");
}

// A name longer than the record's text holds is cut at 255 characters.
TEST_F(DebuggerHookDataTest, VeryLongTypeNamesAreCut) {
    using Long = demo::Box<demo::Box<demo::Box<demo::Deep<111111111>, demo::Deep<222222222>>,
                                     demo::Box<demo::Deep<333333333>, demo::Deep<444444444>>>,
                           demo::Box<demo::Box<demo::Deep<555555555>, demo::Deep<666666666>>,
                                     demo::Box<demo::Deep<777777777>, demo::Deep<888888888>>>>;
    std::string full = demangled(typeid(Long).name());
    ASSERT_GT(full.size(), 255u);
    throwAndCatch<Long>(Long{});
    ASSERT_EQ(gSeen.size(), 2u);
    EXPECT_EQ(gSeen[0].textLength, 255u);
    EXPECT_EQ(gSeen[0].text, full.substr(0, 255));
}

}  // namespace
