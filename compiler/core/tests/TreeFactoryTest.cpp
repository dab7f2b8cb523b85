// Tests of the tree factory: each make operation's tree shape, kinds and positions, type trees,
// synthetic constructors, and the simple-name test over a unit's three scopes.
#include <gtest/gtest.h>

#include <functional>

#include "ArrayTypeNode.h"
#include "CheckContext.h"
#include "ClassNaming.h"
#include "CompilationUnitNode.h"
#include "CompilerFault.h"
#include "FrontFixture.h"
#include "IdentifierNode.h"
#include "MethodDeclNode.h"
#include "MethodType.h"
#include "TreeDump.h"
#include "TreeFactory.h"
#include "TypeIdentNode.h"
#include "TypeList.h"
#include "VarDeclNode.h"

using namespace kavo;
using namespace kavo::test;

namespace {

// The unit of the shared factory for the length of a test.
struct SharedUnit {
    explicit SharedUnit(CompilationUnitNode* unit) { TreeFactory::shared()->unit = unit; }
    ~SharedUnit() { TreeFactory::shared()->unit = nullptr; }
};

ClassSymbol* package(const char* dotted) {
    ClassSymbol* p = TypeEnvironment::rootPackage;
    std::string rest = dotted;
    while (!rest.empty()) {
        size_t dot = rest.find('.');
        p = ClassSymbol::newPackageSymbol(nm(rest.substr(0, dot).c_str()), p);
        rest = dot == std::string::npos ? "" : rest.substr(dot + 1);
    }
    return p;
}

}  // namespace

TEST(TreeFactoryTest, MakeOperationsBuildTheirTrees) {
    FrontFixture& fx = FrontFixture::get();
    TreeFactory f(3 * 1024 + 7);
    auto id = [&](const char* n) { return f.makeIdent(nm(n)); };
    using namespace TreeTags;
    struct Case {
        const char* what;
        std::function<TreeNode*()> make;
        const char* dump;
        int tag;
    } cases[] = {
        {"var", [&] { return f.makeVarDecl(nm("v"), 8, f.makeTypeIdent(nm("int")), id("x")); },
         "(var #8 v int x)", kVarDecl},
        {"exec", [&] { return f.makeExprStatement(id("e")); }, "(exec e)", kExprStatement},
        {"return", [&] { return f.makeReturn(id("r")); }, "(return r)", kReturn},
        {"return none", [&] { return f.makeReturn(nullptr); }, "(return)", kReturn},
        {"assign", [&] { return f.makeAssign(id("a"), id("b")); }, "(= a b)", kAssign},
        {"assign op", [&] { return f.makeAssignOp(kPlus + kAssignOpOffset, id("a"), id("b")); },
         "(+= a b)", kPlus + kAssignOpOffset},
        {"unary", [&] { return f.makeUnary(kNeg, id("n")); }, "(neg n)", kNeg},
        {"call",
         [&] {
             return f.makeCall(id("m"), {id("a"), id("b")});
         },
         "(call m a b)", kCall},
        {"block", [&] { return f.makeBlock(8, {f.makeExprStatement(id("s"))}); },
         "(static-block (exec s))", kBlock},
        {"array type", [&] { return f.makeArrayType(f.makeTypeIdent(nm("int"))); }, "int[]",
         kArrayType},
        {"select", [&] { return f.makeSelect(id("a"), nm("b")); }, "(. a b)", kSelect},
        {"ident of", [&] { return f.makeIdentOf(nm("q")); }, "q", kIdent},
        {"this", [&] { return f.makeThis(); }, "this", kThis},
        {"super", [&] { return f.makeSuper(); }, "super", kSuper},
        {"outer.super", [&] { return f.makeThisOrSuper(kSuper, id("o")); }, "(super o)", kSuper},
        {"one name", [&] { return f.makeQualifiedName(nm("Object")); }, "Object", kIdent},
        {"dotted name", [&] { return f.makeQualifiedName(nm("java.lang.Object")); },
         "(. (. java lang) Object)", kSelect},
        {"method",
         [&] {
             return f.makeMethodDecl(nm("run"), 1, f.makeTypeIdent(nm("void")),
                                     f.makeParams({fx["int"]}), {id("E")}, {f.makeReturn(nullptr)});
         },
         "(method #1 run void ((var x$0 int)) throws (E) (block (return)))", kMethodDecl},
        {"result of void", [&] { return f.makeResultStatement(id("c"), fx["void"]); }, "(exec c)",
         kExprStatement},
        {"result of int", [&] { return f.makeResultStatement(id("c"), fx["int"]); }, "(return c)",
         kReturn},
        {"plain super call", [&] { return f.makeSuperCall(false, f.makeParams({fx["int"]})); },
         "(exec (call super x$0))", kExprStatement},
        {"outer-first super call",
         [&] { return f.makeSuperCall(true, f.makeParams({fx["Object"]})); },
         "(exec (call (super x$0)))", kExprStatement},
        {"forwarding constructor",
         [&] {
             return f.makeForwardingConstructor(1 | 8 | 16, true, {fx["Object"], fx["int[]"]});
         },
         "(method #1 <init> - ((var x$0 (. (. java lang) Object)) (var x$1 int[])) "
         "(block (exec (call (super x$0) x$1))))",
         kMethodDecl},
    };
    for (const Case& c : cases) {
        TreeNode* t = c.make();
        EXPECT_EQ(dumpTree(t), c.dump) << c.what;
        EXPECT_EQ(t->tag, c.tag) << c.what;
        EXPECT_EQ(t->position, 3 * 1024 + 7) << c.what;
    }
    // Identifiers: a type name is a TypeIdentNode, a plain name an IdentifierNode of tag 1.
    EXPECT_NE(dynamic_cast<TypeIdentNode*>(f.makeTypeIdent(nm("int"))), nullptr);
    EXPECT_EQ(dynamic_cast<TypeIdentNode*>(f.makeIdent(nm("x"))), nullptr);
    // The forwarding constructor's body and parameters sit at the factory's position too.
    auto* ctor = f.makeForwardingConstructor(2, false, {fx["long"]});
    EXPECT_EQ(ctor->mods, 2);
    EXPECT_EQ(ctor->params[0]->position, 3 * 1024 + 7);
    EXPECT_TRUE(ctor->isConstructor());
}

TEST(TreeFactoryTest, TypeTreesByTag) {
    FrontFixture& fx = FrontFixture::get();
    TreeFactory f(5);
    struct Case {
        const char* type;
        const char* dump;
    } cases[] = {{"int", "int"},
                 {"boolean", "boolean"},
                 {"void", "void"},
                 {"int[][]", "int[][]"},
                 {"Object", "(. (. java lang) Object)"},
                 {"Object[][]", "(. (. java lang) Object)[][]"},
                 {"java.io.IOException", "(. (. java io) IOException)"}};
    for (const Case& c : cases) EXPECT_EQ(dumpTree(f.makeTypeTree(fx[c.type])), c.dump) << c.type;
    TreeNode* inner = static_cast<ArrayTypeNode*>(
                          static_cast<ArrayTypeNode*>(f.makeTypeTree(fx["int[][]"]))->elemType)
                          ->elemType;
    EXPECT_NE(dynamic_cast<TypeIdentNode*>(inner), nullptr);
    std::vector<TreeNode*> list =
        f.makeTypeTreesOfList(new TypeList(fx["int"], new TypeList(fx["String[]"], nullptr)));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(dumpTree(list[1]), "(. (. java lang) String)[]");
    EXPECT_EQ(f.makeTypeTrees({fx["long"], fx["int"]}).size(), 2u);
    for (const char* bad : {"null"}) {
        try {
            f.makeTypeTree(fx[bad]);
            FAIL() << bad;
        } catch (const CompilerFault& e) {
            EXPECT_STREQ(e.what(), "unexpected type: null");
        }
    }
    EXPECT_THROW(f.makeTypeTree(MethodType::of({}, fx["void"], nullptr)), CompilerFault);
}

// A member class is named through its outer class, under the simple name the nested-class table
// records.
TEST(TreeFactoryTest, ClassRefsFollowOwners) {
    FrontFixture& fx = FrontFixture::get();
    TreeFactory f;
    ClassSymbol* outer = fx.cls("Outer", package("demo"), nullptr);
    ClassSymbol* member = fx.cls("Outer$Inner", outer, nullptr);
    ClassSymbol* deeper = fx.cls("Deep", member, nullptr);
    TypeEnvironment::nestedClasses[member->fullName()] = new ClassNaming(outer, nm("Inner"), 1);
    EXPECT_EQ(dumpTree(f.makeClassRef(outer)), "Outer");
    EXPECT_EQ(dumpTree(f.makeClassRef(member)), "(. Outer Inner)");
    EXPECT_EQ(dumpTree(f.makeClassRef(deeper)), "(. (. Outer Inner) Deep)");
    TypeEnvironment::nestedClasses.erase(member->fullName());
}

// The first of the unit's top-level, named-import and on-demand scopes that holds the name
// decides, and only a single entry of this very class lets the simple name stand.
TEST(TreeFactoryTest, SimpleNamesFollowTheUnitsScopes) {
    FrontFixture& fx = FrontFixture::get();
    ClassSymbol* here = package("app");
    ClassSymbol* util = package("java.util");
    ClassSymbol* awt = package("java.awt");
    ClassSymbol* mine = fx.cls("Main", here, nullptr);
    ClassSymbol* ownList = fx.cls("List", here, nullptr);
    ClassSymbol* utilList = fx.cls("List", util, nullptr);
    ClassSymbol* awtList = fx.cls("List", awt, nullptr);
    ClassSymbol* map = fx.cls("Map", util, nullptr);
    ClassSymbol* button = fx.cls("Button", awt, nullptr);
    ClassSymbol* vector = fx.cls("Vector", util, nullptr);
    ClassSymbol* absent = fx.cls("Absent", util, nullptr);

    EXPECT_FALSE(TreeFactory::canUseSimpleName(mine));  // no unit
    auto* unit = new CompilationUnitNode(std::vector<TreeNode*>{}, nullptr);
    unit->env = CheckContext::makeInit(unit, here);
    unit->namedScope = new Scope(nullptr, here);
    unit->onDemandScope = new Scope(nullptr, here);
    unit->env->scope->enter(mine);
    unit->env->scope->enter(ownList);
    unit->namedScope->enter(map);
    unit->namedScope->enter(utilList);
    for (ClassSymbol* c : {button, awtList, utilList, vector}) unit->onDemandScope->enter(c);
    SharedUnit shared(unit);
    struct Case {
        ClassSymbol* c;
        bool simple;
        const char* why;
    } cases[] = {
        {mine, true, "declared in the unit"},
        {ownList, true, "the unit's own class shadows the imports"},
        {utilList, false, "shadowed by the unit's own List"},
        {map, true, "single-type import"},
        {button, true, "on-demand import"},
        {vector, true, "on-demand import"},
        {awtList, false, "shadowed"},
        {absent, false, "in no scope"},
    };
    for (const Case& c : cases) EXPECT_EQ(TreeFactory::canUseSimpleName(c.c), c.simple) << c.why;
    TreeFactory f;
    EXPECT_EQ(dumpTree(f.makeTypeTree(map->type)), "Map");
    EXPECT_EQ(dumpTree(f.makeTypeTree(utilList->type)), "(. (. java util) List)");

    // Two classes of one name imported on demand: neither may be named simply.
    auto* second = new CompilationUnitNode(std::vector<TreeNode*>{}, nullptr);
    second->env = CheckContext::makeInit(second, here);
    second->namedScope = new Scope(nullptr, here);
    second->onDemandScope = new Scope(nullptr, here);
    second->onDemandScope->enter(utilList);
    second->onDemandScope->enter(awtList);
    second->onDemandScope->enter(vector);
    SharedUnit other(second);
    EXPECT_FALSE(TreeFactory::canUseSimpleName(utilList));
    EXPECT_FALSE(TreeFactory::canUseSimpleName(awtList));
    EXPECT_TRUE(TreeFactory::canUseSimpleName(vector));
}
