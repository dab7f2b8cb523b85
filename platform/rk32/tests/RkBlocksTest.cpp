// The stand-in memory checker's records: block bookkeeping, range checks at the edges of blocks
// and of the address space, and the error report a debugger reads.
#include <gtest/gtest.h>

#include <cstdint>

#include "RkBlocks.h"

namespace {

struct Table {
    RkBlockTable t{};
    Table() {
        rkAddBlock(&t, 0x1000, 16);
        rkAddBlock(&t, 0x2000, 1);
        rkAddBlock(&t, 0x3000, 0);
        rkAddBlock(&t, UINTPTR_MAX - 7, 8);  // the last bytes of the address space
    }
};

}  // namespace

TEST(RkBlocks, RangeChecksAtTheEdgesOfBlocks) {
    Table b;
    struct Case {
        uintptr_t start;
        size_t n;
        int expected;
    } cases[] = {
        {0x1000, 16, RK_OK},
        {0x1000, 17, RK_ERR_OVERRUN},
        {0x100f, 1, RK_OK},
        {0x100f, 2, RK_ERR_OVERRUN},
        {0x1010, 1, RK_ERR_NOT_A_BLOCK},  // one past the end
        {0x0fff, 1, RK_ERR_NOT_A_BLOCK},
        {0x1008, 0, RK_OK},
        {0x1004, SIZE_MAX, RK_ERR_OVERRUN},  // a length that would wrap the sum
        {0x2000, 1, RK_OK},
        {0x2000, 2, RK_ERR_OVERRUN},
        {0x3000, 0, RK_OK},
        {0x3000, 1, RK_ERR_OVERRUN},
        {UINTPTR_MAX - 7, 8, RK_OK},
        {UINTPTR_MAX, 1, RK_OK},
        {UINTPTR_MAX, 2, RK_ERR_OVERRUN},
        {0, 1, RK_ERR_NOT_A_BLOCK},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rkCheckRange(&b.t, c.start, c.n), c.expected)
            << std::hex << c.start << " + " << std::dec << c.n;
}

TEST(RkBlocks, FreeOnlyAtTheStartOfALiveBlockAndOnlyOnce) {
    Table b;
    EXPECT_EQ(rkRemoveBlock(&b.t, 0x1004), RK_ERR_NOT_A_BLOCK);  // inside, not the start
    EXPECT_EQ(rkRemoveBlock(&b.t, 0x1000), RK_OK);
    EXPECT_EQ(rkRemoveBlock(&b.t, 0x1000), RK_ERR_NOT_A_BLOCK);  // the second free
    EXPECT_EQ(rkCheckRange(&b.t, 0x1000, 1), RK_ERR_NOT_A_BLOCK);  // used after its free
    // The others are still there after the table was compacted.
    EXPECT_EQ(rkCheckRange(&b.t, 0x2000, 1), RK_OK);
    EXPECT_EQ(rkCheckRange(&b.t, UINTPTR_MAX - 3, 4), RK_OK);
    EXPECT_EQ(b.t.count, 3);
}

TEST(RkBlocks, TableFullRefusesAndKeepsWhatItHas) {
    RkBlockTable t{};
    for (int i = 0; i < RK_MAX_BLOCKS; ++i)
        ASSERT_EQ(rkAddBlock(&t, uintptr_t(0x10000 + 0x100 * i), 0x10), RK_OK);
    EXPECT_EQ(rkAddBlock(&t, 0x900000, 4), RK_ERR_TABLE_FULL);
    EXPECT_EQ(t.count, RK_MAX_BLOCKS);
    EXPECT_EQ(rkCheckRange(&t, 0x900000, 1), RK_ERR_NOT_A_BLOCK);
    EXPECT_EQ(rkCheckRange(&t, 0x10000 + 0x100 * (RK_MAX_BLOCKS - 1), 0x10), RK_OK);
}

TEST(RkBlocks, ReportCountsErrorsStoresTheCallerAndStopsOnlyWhenAsked) {
    volatile uint32_t brk = 0, addr = 0, errNum = 41, on = 0;
    const RkDebugWords w = {&brk, &addr, &errNum, &on};
    // No error: nothing changes.
    EXPECT_EQ(rkReport(&w, RK_OK, 0x401234), 0u);
    EXPECT_EQ(errNum, 41u);
    EXPECT_EQ(addr, 0u);
    struct Case {
        uint32_t brk, on;
        int error;
        uint32_t caller;
        uint32_t expected;
    } cases[] = {
        {0, 0, RK_ERR_OVERRUN, 0x401000, RK_ERR_OVERRUN},
        {1, 0, RK_ERR_OVERRUN, 0x401010, RK_ERR_OVERRUN},
        {0, 1, RK_ERR_NOT_A_BLOCK, 0x401020, RK_ERR_NOT_A_BLOCK},
        {1, 1, RK_ERR_NOT_A_BLOCK, 0x401030, RK_ERR_NOT_A_BLOCK | RK_STOP_FLAG},
        {7, 1, RK_ERR_OVERRUN, 0x401040, RK_ERR_OVERRUN | RK_STOP_FLAG},
    };
    uint32_t expectedNum = 41;
    for (const Case& c : cases) {
        brk = c.brk;
        on = c.on;
        EXPECT_EQ(rkReport(&w, c.error, c.caller), c.expected) << c.caller;
        EXPECT_EQ(errNum, ++expectedNum);
        EXPECT_EQ(addr, c.caller);
    }
}
