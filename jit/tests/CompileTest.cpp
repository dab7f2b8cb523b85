// CompileTest.cpp: the compile driver: messages, recompile notices, retries and the trimmed code.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "AnalysisHarness.h"
#include "JitFault.h"

using namespace jittest;

namespace {

// Drives jit::CompileMethod with small hand-made methods and checks its answer, message, printed
// notice and output blocks. Compile gathers all of these in one value, while the back end behind
// gJitTranslate and the host's realloc are replaced by fakes for the length of a test. The fakes
// are steered by globals, so a test sets gWantFactor before it compiles. codeSizeFactor outlives a
// test, which is why expectations are relative to its value at the start.
struct Compiled {
    int answer;
    std::string message;
    std::string notice;  // what went to the standard error stream
    uint8_t* code;
    jit::CompiledCodeInfo* info;
};

Compiled Compile(const jit::JitMethodView& view) {
    // Value initialisation makes code and info null, so a refused compile that leaves them alone
    // can be told from one that hands out blocks.
    Compiled c{};
    const char* message = nullptr;
    testing::internal::CaptureStderr();
    c.answer = jit::CompileMethod(&view, &c.code, &c.info, &message, nullptr);
    c.notice = testing::internal::GetCapturedStderr();
    // The message stays null when the driver reports none, and a std::string must not be built
    // from null.
    if (message) c.message = message;
    return c;
}

// A back end that writes a few bytes; it asks for a larger buffer while the factor is low.
uint32_t gWantFactor = 0;
// Buffer size of the latest attempt; every call overwrites it, so after retries it holds the size
// that succeeded.
uint32_t gSeenLimit = 0;
int FakeTranslate(jit::JitCompileState* st) {
    gSeenLimit = static_cast<uint32_t>(st->code.limit - st->code.start);
    // Answering 0 with a message makes the driver try again with a higher factor. With gWantFactor
    // at 0 this unsigned test is never true and the first attempt succeeds.
    if (jit::codeSizeFactor < gWantFactor) {
        st->message = "try again";
        return 0;
    }
    for (int i = 0; i < 10; ++i) *st->code.cursor++ = 0x90;
    return 1;
}

// Leaves through the raised fault and so gives the driver no return value to look at.
int RaisingTranslate(jit::JitCompileState*) {
    jit::JitRaiseFault(jit::JIT_INTERNAL_FAULT);
}

// Installs a back end for one scope. The destructor also runs when a failed ASSERT returns early,
// so the next test finds the hook null, as the "no back end" case of MessagesAndNotices needs.
struct BackEnd {
    explicit BackEnd(int (*fn)(jit::JitCompileState*)) { jit::gJitTranslate = fn; }
    ~BackEnd() { jit::gJitTranslate = nullptr; }
};

TEST(Compile, MessagesAndNotices) {
    struct Case {
        const char* what;
        std::vector<uint8_t> code;
        uint32_t maxLocals;
        const char* message;
        bool notice;
    };
    // No back end is installed, so bytecode that passes the analysis ends at the "not available"
    // message. In "heights" the branch at 1 jumps by 4 to the return at 5 with an empty stack,
    // while falling through pushes a constant at 4 and arrives there with one entry.
    const Case table[] = {
        {"no back end", {0xB1}, 0, "Translation to machine code not available", false},
        {"breakpoint", {0xCA, 0xB1}, 0, "Breakpoint found in code", false},
        {"more arguments than locals",
         {0xB1},
         0,
         "Bytecode does not conform to the specification",
         true},
        {"dead code", {0xB1, 0x00, 0xB1}, 1, "Bytecode contains dead code", true},
        {"heights",
         {0x1A, 0x99, 0x00, 0x04, 0x04, 0xB1},
         1,
         "Stack height cannot be determined statically",
         true},
    };
    for (const Case& c : table) {
        HandMethod h(c.code, 2, c.maxLocals,
                     std::strcmp(c.what, "more arguments than locals") == 0 ? "(I)V" : "()V");
        Compiled r = Compile(h.View());
        EXPECT_EQ(r.answer, 0) << c.what;
        EXPECT_EQ(r.code, nullptr);
        EXPECT_EQ(r.info, nullptr);
        EXPECT_EQ(r.message, c.message) << c.what;
        // Stays empty for the cases without a notice, so the comparison below also proves that
        // nothing was printed.
        char notice[300] = "";
        if (c.notice)
            std::snprintf(notice, sizeof notice,
                          "JIT compiler: (method m%s of class app/Hand)\n        %s.\n        "
                          "Recompile Hand.java with a newer compiler.\n",
                          h.method.descriptor.c_str(), c.message);
        EXPECT_EQ(r.notice, notice) << c.what;
    }
}

TEST(Compile, OtherFaultsAreInternalErrors) {
    BackEnd backEnd(RaisingTranslate);
    HandMethod h({0xB1}, 0, 0);
    Compiled r = Compile(h.View());
    EXPECT_EQ(r.answer, 0);
    EXPECT_EQ(r.message, "Internal error");
    EXPECT_EQ(r.notice, "");
}

// Memory whose shrinking realloc stays in place, or always moves.
bool gReallocMoves = false;
// Copies the new size, not the old one, so the block may only shrink: a larger size would read
// past its end.
void* TestRealloc(void* p, size_t size) {
    if (!gReallocMoves) return p;
    void* q = std::malloc(size);
    std::memcpy(q, p, size);
    std::free(p);
    return q;
}

struct TestMemory {
    // Initialised before the constructor body runs, so it holds the host as it was before realloc
    // is replaced.
    jit::JitHost saved = jit::gJitHost;
    explicit TestMemory(bool moves) {
        gReallocMoves = moves;
        jit::gJitHost.realloc = TestRealloc;
    }
    ~TestMemory() { jit::gJitHost = saved; }
};

TEST(Compile, MovedCodeIsRefused) {
    BackEnd backEnd(FakeTranslate);
    TestMemory memory(true);
    // The back end succeeds at once, which leaves the moving realloc as the reason for the
    // refusal.
    gWantFactor = 0;
    HandMethod h({0xB1}, 0, 0);
    Compiled r = Compile(h.View());
    EXPECT_EQ(r.answer, 0);
    EXPECT_EQ(r.message, "Truncating realloc failed");
    EXPECT_EQ(r.code, nullptr);
}

TEST(Compile, RetriesWithALargerBufferAndKeepsTheFactor) {
    BackEnd backEnd(FakeTranslate);
    TestMemory memory(false);
    uint32_t start = jit::codeSizeFactor;
    // Two steps above the current factor, so the back end turns down the attempts at start and
    // start + 1.
    gWantFactor = start + 2;
    HandMethod h(std::vector<uint8_t>(20, 0x00), 0, 0);
    h.method.code.push_back(0xB1);
    Compiled r = Compile(h.View());
    ASSERT_EQ(r.answer, 1) << r.message;
    EXPECT_EQ(jit::codeSizeFactor, start + 2);
    // The method is 21 bytes long, 20 of 0x00 and the final 0xB1. If start were 4, the last buffer
    // would hold 21 * 6 + 64 = 190 bytes.
    EXPECT_EQ(gSeenLimit, 21 * (start + 2) + 64);
    ASSERT_NE(r.info, nullptr);
    EXPECT_EQ(r.info->codeStart, reinterpret_cast<uintptr_t>(r.code));
    EXPECT_EQ(r.info->codeEnd - r.info->codeStart, 10u);
    EXPECT_EQ(r.info->pushMapCount, 0);
    EXPECT_EQ(r.info->reserved2, 0);
    // Both blocks belong to the caller after a successful compile.
    jit::gJitHost.free(r.code);
    jit::gJitHost.free(r.info);
    // A later compile starts at the larger factor.
    Compiled again = Compile(h.View());
    ASSERT_EQ(again.answer, 1);
    EXPECT_EQ(jit::codeSizeFactor, start + 2);
    jit::gJitHost.free(again.code);
    jit::gJitHost.free(again.info);
}

}  // namespace
