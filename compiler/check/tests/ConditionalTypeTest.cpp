// ConditionalTypeTest: the type of c ? a : b from its branch types, as the language defines it
// (javac agrees on every row).
#include <gtest/gtest.h>

#include "CheckTestEnvironment.h"
#include "IfNode.h"
#include "PrimitiveType.h"
#include "TypeEnvironment.h"

namespace kavo::test {
namespace {

using namespace TypeTags;

// Feeds pairs of branch types to IfNode::conditionalType and compares the answer with the entry of
// TypeEnvironment::typeByTag for the expected tag. A constant type carries the value of its
// branch, so the result can depend on the value and not just on the two tags. The table mixes
// constant with plain types and puts several of them on either side, since both orders have to
// work.
class ConditionalTypeTest : public CheckTest {};

// Answers the table's own pointer, which the test then compares by identity.
Type* basic(int tag) {
    return TypeEnvironment::typeByTag[tag];
}

TEST_F(ConditionalTypeTest, NumericBranches) {
    // Rows sit on both sides of a limit: the int constant 127 fits byte and gives kByte, 128 does
    // not and gives kInt. For char, 70000 and -1 fall outside 0 to 65535. Only int constants
    // narrow this way: the short constant 1 with a plain char gives kInt.
    const struct {
        Type* thenType;
        Type* elseType;
        int tag;
    } cases[] = {
        {IntConstantType::of(kInt, 1), IntConstantType::of(kChar, 'a'), kChar},
        {IntConstantType::of(kChar, 'a'), IntConstantType::of(kInt, 0), kChar},
        {IntConstantType::of(kInt, 1), DoubleConstantType::of(kDouble, 2.0), kDouble},
        {IntConstantType::of(kInt, 70000), basic(kChar), kInt},
        {IntConstantType::of(kInt, -1), basic(kChar), kInt},
        {IntConstantType::of(kInt, 1), basic(kChar), kChar},
        {IntConstantType::of(kInt, 127), basic(kByte), kByte},
        {IntConstantType::of(kInt, 128), basic(kByte), kInt},
        {basic(kShort), IntConstantType::of(kInt, -32768), kShort},
        {IntConstantType::of(kInt, 1), basic(kLong), kLong},
        {basic(kByte), basic(kShort), kShort},
        {basic(kShort), basic(kByte), kShort},
        {basic(kByte), basic(kChar), kInt},
        {basic(kShort), basic(kChar), kInt},
        {basic(kByte), IntConstantType::of(kChar, 'c'), kInt},
        {IntConstantType::of(kShort, 1), basic(kChar), kInt},
        {basic(kInt), basic(kFloat), kFloat},
        {basic(kLong), basic(kFloat), kFloat},
        {FloatConstantType::of(kFloat, 1.5f), basic(kInt), kFloat},
        {basic(kDouble), basic(kByte), kDouble},
        {IntConstantType::of(kInt, 1), IntConstantType::of(kInt, 2), kInt},
        {basic(kBoolean), IntConstantType::of(kBoolean, 1), kBoolean},
    };
    for (const auto& c : cases) {
        Type* t = IfNode::conditionalType(0, c.thenType, c.elseType);
        // Pointers are compared, so the constants 1 and 2 must give the plain int type itself, not
        // another type object with the same tag.
        EXPECT_EQ(t, basic(c.tag)) << c.thenType->tag << " " << c.elseType->tag << " -> " << t->tag;
    }
}

}  // namespace
}  // namespace kavo::test
