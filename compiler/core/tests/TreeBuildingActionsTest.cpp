// Tests of the tree-building actions: the facts recorded about each node made, and lists.
#include <gtest/gtest.h>

#include <functional>

#include "BlockNode.h"
#include "CompilerUtil.h"
#include "FrontFixture.h"
#include "MethodDeclNode.h"
#include "ObjectBuffer.h"
#include "SelectNode.h"
#include "TreeBuildingActions.h"
#include "TreeNode.h"

using namespace kavo;
using namespace kavo::test;

// After each operation: the tag, the two facts and the position of the node it made. A selection
// keeps its qualifier's facts; an index keeps the array's expression fact and is never a type.
TEST(TreeBuildingActionsTest, FactsOfTheLastNode) {
    FrontFixture::get();
    TreeBuildingActions a;
    TreeNode* x = a.newIdent(1, nm("x"));
    TreeNode* lit = a.newLiteral(2, 90, a.intConstant(6, 1));
    struct Case {
        const char* what;
        std::function<TreeNode*()> make;
        int tag, expr, type;
    } cases[] = {
        {"ident", [&] { return a.newIdent(1025, nm("x")); }, 1, 1, 1},
        {"ident <error>", [&] { return a.newIdent(1025, CompilerUtil::errorName); }, 0, 1, 1},
        {"type ident", [&] { return a.newTypeIdent(1025, nm("int")); }, 1, 0, 1},
        {"array type", [&] { return a.newArrayType(1025, x); }, 22, 0, 1},
        {"literal", [&] { return a.newLiteral(1025, 95, a.stringConstant(11, u"s")); }, 95, 1, 0},
        {"if statement", [&] { return a.newIf(1025, 28, x, x, nullptr); }, 28, 0, 0},
        {"conditional", [&] { return a.newIf(1025, 4, x, x, x); }, 4, 1, 0},
        {"catch clause",
         [&] {
             ObjectBuffer* params = a.newList();
             a.append(params, a.newVarDecl(3, nm("e"), 0, x, nullptr));
             return a.newMethodDecl(1025, 66, nullptr, 0, nullptr, params, a.newList(), nullptr);
         },
         65, 0, 0},
        {"this", [&] { return a.newThisOrSuper(1025, 80, nullptr); }, 80, 1, 0},
        {"cast", [&] { return a.newTypeTest(1025, 62, x, x); }, 62, 1, 0},
        {"select on a type ident",
         [&] {
             a.newTypeIdent(7, nm("int"));
             return a.newSelect(1025, x, nm("y"));
         },
         2, 0, 1},
        {"select on an ident",
         [&] {
             a.newIdent(7, nm("a"));
             return a.newSelect(1025, x, nm("y"));
         },
         2, 1, 1},
        {"index of a call",
         [&] {
             a.newCall(7, x, a.newList());
             return a.newIndex(1025, x, lit);
         },
         6, 1, 0},
        {"index of a type",
         [&] {
             a.newTypeIdent(7, nm("int"));
             return a.newIndex(1025, x, lit);
         },
         6, 0, 0},
        {"variable", [&] { return a.newVarDecl(1025, nm("v"), 0, x, nullptr); }, 3, 0, 0},
        {"block", [&] { return a.newBlock(1025, a.newList()); }, 17, 0, 0},
    };
    for (const Case& c : cases) {
        TreeNode* t = c.make();
        EXPECT_EQ(a.lastTag, c.tag) << c.what;
        EXPECT_EQ(a.mayBeExpr, c.expr) << c.what;
        EXPECT_EQ(a.mayBeType, c.type) << c.what;
        EXPECT_EQ(a.lastPos, 1025) << c.what;
        EXPECT_EQ(t->position, 1025) << c.what;
    }
}

TEST(TreeBuildingActionsTest, ListsAndBodies) {
    FrontFixture::get();
    TreeBuildingActions a;
    TreeNode* x = a.newIdent(1, nm("x"));
    TreeNode* y = a.newIdent(2, nm("y"));
    ObjectBuffer* list = a.newList();
    EXPECT_EQ(a.singleElement(list), nullptr);
    a.append(list, x);
    EXPECT_EQ(a.singleElement(list), x);
    a.append(list, y);
    EXPECT_EQ(a.singleElement(list), nullptr);
    // A block made from a list ends at its last statement and pools the list again.
    int pooled = ObjectBuffer::poolSize();
    auto* block = static_cast<BlockNode*>(a.newBlock(5, list));
    EXPECT_EQ(block->stats, (std::vector<TreeNode*>{x, y}));
    EXPECT_EQ(block->endPos, 2);
    EXPECT_EQ(ObjectBuffer::poolSize(), pooled + 1);
    // A catch body that is no block is wrapped into one at its position.
    ObjectBuffer* params = a.newList();
    a.append(params, a.newVarDecl(3, nm("e"), 0, x, nullptr));
    TreeNode* stat = a.newExprStatement(9, x);
    auto* m = static_cast<MethodDeclNode*>(
        a.newMethodDecl(8, 66, nullptr, 0, nullptr, params, a.newList(), stat));
    ASSERT_NE(m->body, nullptr);
    EXPECT_EQ(m->tag, 66);
    EXPECT_EQ(m->body->position, 9);
    EXPECT_EQ(m->body->stats, (std::vector<TreeNode*>{stat}));
    // A selection denotes its qualified name.
    auto* sel = static_cast<SelectNode*>(a.newSelect(4, a.newSelect(3, x, nm("b")), nm("c")));
    EXPECT_EQ(sel->denotedName(), nm("x.b.c"));
}
