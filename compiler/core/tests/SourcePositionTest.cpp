// Tests of SourcePosition: packing of line and column, and lines beyond the sign bit.
#include <gtest/gtest.h>

#include "SourcePosition.h"

using namespace kavo;

TEST(SourcePositionTest, PacksLineAndColumn) {
    struct {
        int32_t line, column, position, lineBack, columnBack;
    } cases[] = {
        {1, 1, 1025, 1, 1},
        {0, 0, 0, 0, 0},
        {3, 1023, 4095, 3, 1023},
        {3, 1024, 3072, 3, 0},  // the column keeps its low 10 bits
        {2, -1, 3071, 2, 1023},
        {(1 << 21) - 1, 5, 0x7FFFFC05, (1 << 21) - 1, 5},
        {1 << 21, 7, int32_t(0x80000007u), 1 << 21, 7},  // still a positive line
        {(1 << 22) - 1, 0, int32_t(0xFFFFFC00u), (1 << 22) - 1, 0},
    };
    for (const auto& c : cases) {
        int32_t p = SourcePosition::make(c.line, c.column);
        EXPECT_EQ(p, c.position) << c.line << ":" << c.column;
        EXPECT_EQ(SourcePosition::line(p), c.lineBack);
        EXPECT_EQ(SourcePosition::column(p), c.columnBack);
    }
}
