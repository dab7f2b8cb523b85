// CodeRangeTest.cpp: the compiled-code table: order, adjacency, growth, removal, overlap refusal.
#include <gtest/gtest.h>

#include <vector>

#include "JitCodeRanges.h"

#ifndef _WIN32
#include <unistd.h>
#endif

using namespace jit;

namespace {

// Checks the table that maps a machine address to the method whose compiled code holds it. Each
// test sets up its own table, fills it through AddCodeRange, probes it and frees the entry array
// through gJitHost, as the table itself lives on the stack. Methods are plain numbers cast to
// pointers, so an answer tells which range was found.
CompiledCodeInfo Info(uintptr_t start, uintptr_t end) {
    return {start, end, 0, 0, 0, 0, 0, 0};
}
void* M(uintptr_t n) {
    return reinterpret_cast<void*>(n);
}

TEST(CodeRanges, LookupFindsTheRangeHoldingPc) {
    CodeRangeTable t;
    ASSERT_TRUE(InitCodeRangeTable(&t, 1000));
    // Inserted out of order; 0x300 ends exactly where 0x300.. begins: adjacent, no overlap.
    const uintptr_t ranges[][2] = {
        {0x500, 0x600}, {0x100, 0x200}, {0x300, 0x400}, {0x200, 0x300}, {0x700, 0x701}};
    for (auto& r : ranges) {
        CompiledCodeInfo i = Info(r[0], r[1]);
        EXPECT_EQ(AddCodeRange(&t, M(r[0]), &i), nullptr);
    }
    ASSERT_EQ(t.count, 5u);
    // Equality is allowed because neighbours may touch: 0x200 ends one range and starts the next.
    for (uint32_t k = 1; k < t.count; ++k) EXPECT_LE(t.ranges[k - 1].end, t.ranges[k].start);
    const struct {
        uintptr_t pc;
        uintptr_t method;
    } probes[] = {{0xFF, 0},      {0x100, 0x100}, {0x1FF, 0x100}, {0x200, 0x200},
                  {0x2FF, 0x200}, {0x300, 0x300}, {0x400, 0},     {0x4FF, 0},
                  {0x5FF, 0x500}, {0x600, 0},     {0x700, 0x700}, {0x701, 0}};
    for (auto& p : probes) EXPECT_EQ(LookupCodeRange(&t, p.pc), M(p.method)) << std::hex << p.pc;
    // A fresh record with equal bounds must be enough to remove the entry; the one used for adding
    // is gone by now.
    CompiledCodeInfo mid = Info(0x200, 0x300);
    RemoveCodeRange(&t, &mid);
    EXPECT_EQ(t.count, 4u);
    EXPECT_EQ(LookupCodeRange(&t, 0x250), nullptr);
    EXPECT_EQ(LookupCodeRange(&t, 0x350), M(0x300));
    gJitHost.free(t.ranges);
}

TEST(CodeRanges, The1001stRangeDoublesTheTable) {
    CodeRangeTable t;
    ASSERT_TRUE(InitCodeRangeTable(&t, 1000));
    for (uintptr_t k = 0; k < 1001; ++k) {
        // Addresses fall as k grows, from 0x13E80 for k = 0 to 0x10000 for k = 1000, so each range
        // sorts before all earlier ones.
        CompiledCodeInfo i = Info(0x10000 + 16 * (1000 - k), 0x10000 + 16 * (1000 - k) + 16);
        // k + 1 keeps the first method from being null, which is the answer for an address in no
        // range.
        ASSERT_EQ(AddCodeRange(&t, M(k + 1), &i), nullptr);
        EXPECT_EQ(t.capacity, k < 1000 ? 1000u : 2000u);
    }
    EXPECT_EQ(LookupCodeRange(&t, 0x10000 + 16 * 1000 + 5), M(1));
    EXPECT_EQ(LookupCodeRange(&t, 0x10000 + 3), M(1001));
    gJitHost.free(t.ranges);
}

#ifndef _WIN32
TEST(CodeRangesDeathTest, OverlapIsAnAssertionFailure) {
    CodeRangeTable t;
    ASSERT_TRUE(InitCodeRangeTable(&t, 10));
    for (uintptr_t s : {0x100, 0x300, 0x500}) {
        CompiledCodeInfo i = Info(s, s + 0x100);
        AddCodeRange(&t, M(s), &i);
    }
    // Covers the last 16 bytes of 0x300 to 0x400 and the first 16 of the free gap behind it.
    CompiledCodeInfo overlap = Info(0x3F0, 0x410);
    // EXPECT_DEATH matches standard error, so the child process first points its standard output
    // there.
    EXPECT_DEATH(
        {
            dup2(2, 1);
            AddCodeRange(&t, M(1), &overlap);
        },
        "JitCodeRanges.cpp\", line [0-9]+: assertion failure");
    gJitHost.free(t.ranges);
}
#endif

}  // namespace
