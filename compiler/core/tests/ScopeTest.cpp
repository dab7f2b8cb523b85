// Tests of scopes: shadowing across nest, unlink and relink; copies; includes; the nesting rules.
#include <gtest/gtest.h>

#include "CompilerFault.h"
#include "Enumerators.h"
#include "FrontFixture.h"
#include "ListNode.h"
#include "VariableSymbol.h"

using namespace kavo;
using namespace kavo::test;

namespace {

// "prefix" followed by the number, as a name text.
std::string numbered(const char* prefix, int i) {
    std::string s(prefix);
    s += std::to_string(i);
    return s;
}

VariableSymbol* var(const char* name, int flags = 0) {
    return new VariableSymbol(flags, nm(name), nullptr, nullptr);
}

// Two names in the same bucket, so that shadowing and chain order are exercised together.
std::pair<Name*, Name*> collidingNames() {
    Name* a = nm("alpha");
    for (int i = 0;; ++i) {
        Name* b = nm(numbered("b", i).c_str());
        if (Scope::bucketOf(b) == Scope::bucketOf(a)) return {a, b};
    }
}

}  // namespace

TEST(ScopeTest, ShadowingSurvivesUnlinkAndRelink) {
    FrontFixture::get();
    auto [a, b] = collidingNames();
    Scope* outer = new Scope(nullptr, nullptr);
    VariableSymbol* outerA = new VariableSymbol(0, a, nullptr, nullptr);
    VariableSymbol* outerB = new VariableSymbol(0, b, nullptr, nullptr);
    outer->enter(outerA);
    outer->enter(outerB);
    Scope* inner = outer->nest();
    VariableSymbol* innerA = new VariableSymbol(0, a, nullptr, nullptr);
    inner->enter(innerA);
    Scope* innermost = inner->nest();
    VariableSymbol* innermostA = new VariableSymbol(0, a, nullptr, nullptr);
    innermost->enter(innermostA);

    EXPECT_EQ(innermost->lookup(a), innermostA);
    EXPECT_EQ(innermost->lookup(a)->nextSameName(), innerA);
    EXPECT_EQ(innermostA->nextSameName()->nextSameName(), outerA);
    EXPECT_EQ(outerA->nextSameName(), Scope::endMarker());
    EXPECT_EQ(innermost->lookup(b), outerB);

    innermost->unlink();
    EXPECT_EQ(inner->lookup(a), innerA);
    inner->unlink();
    EXPECT_EQ(outer->lookup(a), outerA);
    EXPECT_EQ(outer->lookup(b), outerB);
    inner->relink();
    EXPECT_EQ(inner->lookup(a), innerA);
    innermost->relink();
    EXPECT_EQ(innermost->lookup(a), innermostA);
    EXPECT_EQ(innermostA->nextSameName(), innerA);
    EXPECT_EQ(innermost->lookup(b), outerB);
    // Leaving out of order, entering into a scope with an active nested one: internal faults.
    EXPECT_THROW(inner->unlink(), CompilerFault);
    EXPECT_THROW(outer->enter(var("late")), CompilerFault);
    EXPECT_THROW(innermost->relink(), CompilerFault);
    EXPECT_THROW(innermost->nest()->relink(), CompilerFault);
}

TEST(ScopeTest, UnlinkRelinkKeepsBucketOrderOfManyEntries) {
    FrontFixture::get();
    Scope* outer = new Scope(nullptr, nullptr);
    for (int i = 0; i < 300; ++i) outer->enter(var(numbered("o", i).c_str()));
    Scope* inner = outer->nest();
    std::vector<Symbol*> mine;
    for (int i = 0; i < 300; i += 3) {
        VariableSymbol* s = var(numbered("o", i).c_str());
        inner->enter(s);
        mine.push_back(s);
    }
    std::vector<Symbol*> heads(inner->table->heads,
                               inner->table->heads + inner->table->buckets());
    inner->unlink();
    for (Symbol* s : mine) EXPECT_EQ(outer->lookup(s->name)->scope, outer);
    inner->relink();
    EXPECT_EQ(std::vector<Symbol*>(inner->table->heads,
                                   inner->table->heads + inner->table->buckets()),
              heads);
    for (Symbol* s : mine) EXPECT_EQ(inner->lookup(s->name), s);
}

TEST(ScopeTest, EmptyLookupAndCopies) {
    FrontFixture::get();
    Scope* s = new Scope(nullptr, nullptr);
    Symbol* none = s->lookup(nm("nothing"));
    EXPECT_EQ(none, Scope::endMarker());
    EXPECT_EQ(none->scope, nullptr);
    VariableSymbol* v = var("shared");
    ClassSymbol* owner = ClassSymbol::newClassSymbol(1, nm("Own"), TypeEnvironment::rootPackage);
    Scope* first = new Scope(nullptr, owner);
    first->enter(v);
    EXPECT_EQ(v->owner, owner);  // an entry without owner takes the scope's
    Scope* second = new Scope(nullptr, nullptr);
    second->enter(v);
    Symbol* copy = second->lookup(nm("shared"));
    EXPECT_NE(copy, v);
    EXPECT_EQ(copy->origin, v);
    EXPECT_EQ(copy->scope, second);
    EXPECT_EQ(v->scope, first);
}

TEST(ScopeTest, EnterOnceDistinguishesKinds) {
    FrontFixture& f = FrontFixture::get();
    Scope* s = new Scope(nullptr, nullptr);
    s->enterOnce(var("m"));
    s->enterOnce(new MethodSymbol(1, nm("m"), nullptr, nullptr));
    s->enterOnce(var("m"));
    int n = 0;
    for (Symbol* e = s->elements(); e; e = e->nextInScope) ++n;
    EXPECT_EQ(n, 2);
    (void)f;
}

TEST(ScopeTest, TwoArgumentScopeSeesOnlyEarlierOuterEntries) {
    FrontFixture::get();
    Scope* outer = new Scope(nullptr, nullptr);
    VariableSymbol* early = var("early");
    outer->enter(early);
    Scope* inner = new Scope(outer, nullptr);
    outer->enter(var("later"));
    EXPECT_EQ(inner->lookup(nm("early")), early);
    EXPECT_EQ(inner->lookup(nm("later")), Scope::endMarker());
}

TEST(ScopeTest, IncludeAndEnterAll) {
    FrontFixture::get();
    Scope* members = new Scope(nullptr, nullptr);
    VariableSymbol* own = var("x");
    members->enter(own);
    Scope* inherited = new Scope(nullptr, nullptr);
    VariableSymbol* inh = var("x");
    VariableSymbol* onlyInherited = var("y");
    inherited->enter(inh);
    inherited->enter(onlyInherited);
    members->include(inherited);
    EXPECT_EQ(members->lookup(nm("x")), own);
    EXPECT_EQ(own->nextSameName(), inh);
    EXPECT_EQ(members->lookup(nm("y")), onlyInherited);
    EXPECT_EQ(members->next, inherited);

    Scope* target = new Scope(nullptr, nullptr);
    target->enterAll(inherited);
    EXPECT_EQ(target->lookup(nm("y"))->origin, onlyInherited);
    ClassSymbol* cls = ClassSymbol::newClassSymbol(1, nm("NotIface"), TypeEnvironment::rootPackage);
    EXPECT_THROW(target->enterAll(new Scope(nullptr, cls)), CompilerFault);
    // The scope as a one-time enumeration of its entries, newest first.
    Scope walk(nullptr, nullptr, inherited->table);
    walk.firstEntry = inherited->firstEntry;
    EXPECT_EQ(walk.nextElement(), onlyInherited);
    EXPECT_EQ(walk.nextElement(), inh);
    EXPECT_FALSE(walk.hasMoreElements());
}

// Tables start small and grow as entries come, also while nested scopes share them and while
// other tables' chains continue into them: every entry stays found, shadowing stays in order.
TEST(ScopeTest, GrowingTablesKeepEveryChain) {
    FrontFixture::get();
    Scope* base = new Scope(nullptr, nullptr);
    EXPECT_EQ(base->table->buckets(), uint32_t(Scope::kFirstBuckets));
    Scope* middle = new Scope(nullptr, nullptr);
    Scope* top = new Scope(nullptr, nullptr);
    std::vector<Symbol*> inBase, inMiddle, inTop;
    for (int i = 0; i < 4; ++i) {
        inBase.push_back(var(numbered("n", i).c_str()));
        base->enter(inBase.back());
    }
    for (int i = 0; i < 3; ++i) {
        inMiddle.push_back(var(numbered("n", i * 2).c_str()));  // shadows n0, n2, n4
        middle->enter(inMiddle.back());
    }
    middle->include(base);
    top->include(middle);
    VariableSymbol* topN0 = var("n0");
    top->enter(topN0);
    // The base grows from a few buckets to all of them while two tables continue into it; the
    // top table grows with it, each nested level enters more, and a nested scope comes and goes.
    for (int i = 4; i < 400; ++i) {
        inBase.push_back(var(numbered("n", i).c_str()));
        base->enter(inBase.back());
    }
    EXPECT_EQ(base->table->buckets(), uint32_t(Scope::kBuckets));
    EXPECT_GE(top->table->buckets(), base->table->buckets());
    Scope* block = top->nest();
    for (int i = 0; i < 100; ++i) block->enter(var(numbered("local", i).c_str()));
    EXPECT_EQ(block->lookup(nm("local7"))->scope, block);
    block->unlink();

    EXPECT_EQ(top->lookup(nm("n0")), topN0);
    EXPECT_EQ(topN0->nextSameName(), inMiddle[0]);
    EXPECT_EQ(inMiddle[0]->nextSameName(), inBase[0]);
    EXPECT_EQ(inBase[0]->nextSameName(), Scope::endMarker());
    EXPECT_EQ(top->lookup(nm("local7")), Scope::endMarker());
    // Chains continue into the base's heads as they were when it last grew (at its 129th
    // entry): the entries before are all found through both tables, later ones once the tables
    // are linked again, as a class links behind its superclass once that is complete.
    auto expectFound = [&](int below) {
        for (int i = 1; i < below; ++i) {
            Symbol* expected = (i == 2 || i == 4) ? inMiddle[i / 2] : inBase[i];
            ASSERT_EQ(top->lookup(expected->name), expected) << i;
            ASSERT_EQ(middle->lookup(expected->name), expected) << i;
        }
    };
    expectFound(129);
    EXPECT_EQ(top->lookup(nm("n399")), Scope::endMarker());
    middle->relink(base);
    top->relink(middle);
    expectFound(400);
    block->relink();
    EXPECT_EQ(block->lookup(nm("local7"))->scope, block);
    EXPECT_EQ(block->lookup(nm("n399")), inBase[399]);
}

TEST(ScopeTest, TwoArgumentScopeKeepsItsViewWhenTheOuterTableGrows) {
    FrontFixture::get();
    Scope* outer = new Scope(nullptr, nullptr);
    VariableSymbol* early = var("early");
    outer->enter(early);
    Scope* inner = new Scope(outer, nullptr);
    for (int i = 0; i < 500; ++i) outer->enter(var(numbered("later", i).c_str()));
    EXPECT_EQ(inner->lookup(nm("early")), early);
    EXPECT_EQ(inner->lookup(nm("later3")), Scope::endMarker());
    EXPECT_EQ(outer->lookup(nm("later499"))->scope, outer);
}

TEST(ScopeTest, Enumerators) {
    FrontFixture::get();
    int a = 1, b = 2, c = 3;
    ArrayEnumerator arr({&a, &b, &c}, 1);
    EXPECT_EQ(arr.nextElement(), &b);
    EXPECT_EQ(arr.nextElement(), &c);
    EXPECT_FALSE(arr.hasMoreElements());
    EXPECT_EQ(arr.nextElement(), nullptr);
    ListNode second(&b, nullptr), first(&a, &second);
    ListEnumerator list(&first);
    EXPECT_EQ(list.nextElement(), &a);
    EXPECT_EQ(list.nextElement(), &b);
    EXPECT_EQ(list.nextElement(), nullptr);

    Scope* outer = new Scope(nullptr, nullptr);
    VariableSymbol* outerField = var("m");
    outer->enter(outerField);
    Scope* s = outer->nest();
    VariableSymbol* field = var("m");
    MethodSymbol* method = new MethodSymbol(1, nm("m"), nullptr, nullptr);
    MethodSymbol* overload = new MethodSymbol(1, nm("m"), nullptr, nullptr);
    s->enter(field);
    s->enter(method);
    s->enter(overload);
    ScopeNameEnumerator methods(s, nm("m"), SymbolKinds::kMethod);
    EXPECT_EQ(methods.nextElement(), overload);
    EXPECT_EQ(methods.nextElement(), method);
    EXPECT_EQ(methods.nextElement(), nullptr);
    ScopeNameEnumerator vars(s, nm("m"), SymbolKinds::kVariable);
    EXPECT_EQ(vars.nextElement(), field);  // the outer scope's field is not this scope's
    EXPECT_FALSE(vars.hasMoreElements());
}
