// Tests of the syntax-tree base: erroneous trees, tags, the factory's helpers.
#include <gtest/gtest.h>

#include "CompilerFault.h"
#include "FrontFixture.h"
#include "QueueList.h"
#include "TreeFactory.h"
#include "TreeNode.h"

using namespace kavo;
using namespace kavo::test;

TEST(TreeNodeTest, ErrorNameMakesAnErroneousTree) {
    FrontFixture::get();
    SymbolNode bad(1025, TreeTags::kIdent, CompilerUtil::errorName);
    EXPECT_EQ(bad.tag, TreeTags::kError);
    EXPECT_EQ(bad.attr(nullptr, 0, nullptr), TypeEnvironment::anyType);
    EXPECT_EQ(bad.type, TypeEnvironment::anyType);
    SymbolNode good(1025, TreeTags::kIdent, nm("x"));
    EXPECT_EQ(good.tag, TreeTags::kIdent);
    EXPECT_EQ(good.denotedName(), nm("x"));
    try {
        good.attr(nullptr, 0, nullptr);
        FAIL();
    } catch (const CompilerFault& e) {
        EXPECT_STREQ(e.what(), "attr");
    }
    try {
        good.gen(nullptr);
        FAIL();
    } catch (const CompilerFault& e) {
        EXPECT_STREQ(e.what(), "gen");
    }
    EXPECT_EQ(TreeNode::errorTree()->tag, 0);
    EXPECT_EQ(TreeNode::errorTree(), TreeNode::errorTree());
}

TEST(TreeNodeTest, OperatorTagsAndTexts) {
    using namespace TreeTags;
    struct Case {
        int tag;
        const char* text;
    } cases[] = {{kOr, "||"},
                 {kMod, "%"},
                 {kAssign, "="},
                 {kBitOr + kAssignOpOffset, "|="},
                 {kUshr + kAssignOpOffset, ">>>="},
                 {kMod + kAssignOpOffset, "%="},
                 {kPostDec, "--"},
                 {kCompl, "~"},
                 {kIdent, ""}};
    for (const Case& c : cases) EXPECT_STREQ(operatorText(c.tag), c.text) << c.tag;
    EXPECT_EQ(kPlus + kAssignOpOffset, 56);
}

TEST(TreeNodeTest, FactoryHelpers) {
    FrontFixture::get();
    TreeFactory f(77);
    EXPECT_EQ(f.setPos(5), 77);
    EXPECT_EQ(f.position, 5);
    EXPECT_EQ(TreeFactory::paramName(12), nm("x$12"));
    TreeNode a(1, 1), b(2, 1), c(3, 1);
    std::vector<TreeNode*> none, one{&a}, two{&b, &c};
    EXPECT_EQ(TreeFactory::concat(none, two), two);
    EXPECT_EQ(TreeFactory::concat(one, two), (std::vector<TreeNode*>{&a, &b, &c}));
    EXPECT_EQ(TreeFactory::prepend(&a, two), (std::vector<TreeNode*>{&a, &b, &c}));
    EXPECT_EQ(TreeFactory::append(two, &a), (std::vector<TreeNode*>{&b, &c, &a}));
    QueueList q;
    q.append(&c);
    q.append(&a);
    EXPECT_EQ(TreeFactory::listToArray(q), (std::vector<TreeNode*>{&c, &a}));
    EXPECT_EQ(TreeFactory::shared()->position, 0);
}
