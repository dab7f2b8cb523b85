// Tests of the generated Java identifier classification at the edges of its ranges.
#include <gtest/gtest.h>

#include "JavaLetters.h"

using namespace kavo::JavaLetters;

// Checks classify on sample characters, where 3 marks one that may start an identifier, 1 one that
// may only follow and 0 neither, and then the two predicates.
TEST(JavaLettersTest, ClassifiesAcrossScripts) {
    struct Case {
        char16_t c;
        int kind;
    } cases[] = {
        {u'a', 3},   {u'Z', 3},   {u'$', 3},   {u'_', 3},   {u'0', 1},   {u'9', 1},   {u'/', 0},
        {u' ', 0},   {u'@', 0},   {0x0000, 1}, {0x007F, 1}, {0x00E9, 3}, {0x00D7, 0}, {0x00A2, 3},
        {0x0660, 1}, {0x4E00, 3}, {0xFFFF, 0}, {0x20AC, 3}, {0x0300, 1}, {0xD800, 0},
    };
    // The cast prints a failing character as its hexadecimal code.
    for (const Case& k : cases) EXPECT_EQ(classify(k.c), k.kind) << std::hex << int(k.c);
    EXPECT_TRUE(isJavaLetter(u'x'));
    EXPECT_FALSE(isJavaLetter(u'5'));
    EXPECT_TRUE(isJavaLetterOrDigit(u'5'));
}
