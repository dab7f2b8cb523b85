// CheckContextTest: unit environments, derived environments and the node stack.
#include <gtest/gtest.h>

#include "CheckContext.h"
#include "ClassDeclNode.h"
#include "CompilerFault.h"
#include "NodeStack.h"
#include "Scope.h"
#include "Symbol.h"
#include "TreeTags.h"

namespace kavo::test {
namespace {

// Checks how environments form a chain. The first one is made from a tree and an owner and gets a
// scope of its own; a derived one points to its parent through outer and shares the parent's scope
// unless the caller hands it another. Pointers are compared rather than contents, so the checks
// prove sharing and not mere equality. The node stack is tested separately at the end.
TEST(CheckContextTest, UnitEnvironmentHasOwnScopeAndNoOuter) {
    // Any tree other than a compilation unit leaves the unit empty.
    TreeNode unit(0, TreeTags::kBlock);
    Symbol owner(0, 1, nullptr, nullptr, nullptr);
    CheckContext* env = CheckContext::makeInit(&unit, &owner);
    EXPECT_EQ(env->tree, &unit);
    EXPECT_EQ(env->unit, nullptr);
    EXPECT_EQ(env->outer, nullptr);
    EXPECT_EQ(env->outerClassEnv, nullptr);
    ASSERT_NE(env->scope, nullptr);
    EXPECT_EQ(env->scope->owner, &owner);
    EXPECT_EQ(env->scope->next, nullptr);
    EXPECT_FALSE(env->isStatic || env->inCtorCall || env->siteExempt);
}

TEST(CheckContextTest, DeriveCopiesFieldsAndSharesScope) {
    TreeNode unit(0, TreeTags::kBlock);
    CheckContext* base = CheckContext::makeInit(&unit, nullptr);
    // Set before deriving, because makeInit leaves the flag false and only a true value can show
    // that it was carried over.
    base->isStatic = true;
    TreeNode loop(5, TreeTags::kWhile);
    CheckContext* inner = CheckContext::makeDerived(base, &loop);
    EXPECT_EQ(inner->outer, base);
    EXPECT_EQ(inner->tree, &loop);
    EXPECT_EQ(inner->scope, base->scope);
    EXPECT_EQ(inner->unit, base->unit);
    EXPECT_TRUE(inner->isStatic);
    Scope* nested = base->scope->nest();
    // Derived from inner and not from base, so the last check tells the direct parent from the
    // root of the chain.
    CheckContext* withScope = CheckContext::makeDerivedWithScope(inner, &loop, nested);
    EXPECT_EQ(withScope->scope, nested);
    EXPECT_EQ(withScope->outer, inner);
}

TEST(CheckContextTest, InterfaceBodyIsAClassDeclarationWithTheInterfaceBit) {
    TreeNode unit(0, TreeTags::kBlock);
    CheckContext* env = CheckContext::makeInit(&unit, nullptr);
    ClassDeclNode iface(0, SymbolFlags::kInterface | SymbolFlags::kAbstract, nullptr, nullptr, {},
                        nullptr);
    ClassDeclNode plain(0, SymbolFlags::kPublic, nullptr, nullptr, {}, nullptr);
    EXPECT_TRUE(CheckContext::makeDerived(env, &iface)->isInterfaceBody());
    EXPECT_FALSE(CheckContext::makeDerived(env, &plain)->isInterfaceBody());
    // The tree here is a plain block, which covers a node that is no class declaration at all.
    EXPECT_FALSE(env->isInterfaceBody());
}

TEST(NodeStackTest, LastInFirstOutAndEmptyIsAFault) {
    NodeStack stack;
    int a = 1, b = 2;
    EXPECT_EQ(stack.size(), 0);
    EXPECT_THROW(stack.pop(), CompilerFault);
    EXPECT_THROW(stack.top(), CompilerFault);
    stack.push(&a);
    stack.push(&b);
    EXPECT_EQ(stack.size(), 2);
    // The pop that follows gives the same pointer, which shows that top removes nothing.
    EXPECT_EQ(stack.top(), &b);
    EXPECT_EQ(stack.pop(), &b);
    EXPECT_EQ(stack.pop(), &a);
    EXPECT_EQ(stack.size(), 0);
}

}  // namespace
}  // namespace kavo::test
