// Tests of reading the installation count.
#include <gtest/gtest.h>

#include "UseCount.h"

namespace {

// Checks parseUseCount against a table: blanks and a sign may precede the digits, text after them
// is ignored, and input that doesn't start with a number gives 1.
TEST(UseCount, ReadsTheLeadingNumberAndCountsNoNumberAsOne) {
    const struct {
        const char* text;
        long count;
    } cases[] = {
        {"3", 3},   {"1", 1},   {"0", 0},
        {"12", 12}, {" 7", 7},  {"2x", 2},
        {"+5", 5},  {"-4", -4}, {"99999999", 99999999},
        {"", 1},    {"abc", 1}, {"-", 1},
        {" ", 1},   {"x3", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(twuninst::parseUseCount(c.text), c.count) << c.text;
}

}  // namespace
