// Tests of the predefined environment: basic types, core classes from the generated library,
// constants, array members, the operator table, and a failed build that is tried again.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ClassFormatFault.h"
#include "ClassSymbol.h"
#include "MethodType.h"
#include "Name.h"
#include "OperatorSymbol.h"
#include "PrimitiveType.h"
#include "Scope.h"
#include "Type.h"
#include "TypeList.h"
#include "VariableSymbol.h"
#include "tests/CompilerWorld.h"

namespace kavo {
namespace {

using test::CompilerWorld;
using namespace TypeTags;

// Checks the compiler context before, during and after the predefined environment is built from
// the class library. Construction alone gives the basic types and their wrapper names;
// buildEnvironment then loads the core classes and fills the predefined scope with types,
// constants and operators. The tests read those results through the context and compare types,
// names and symbols by pointer, which works for names because nm interns its text. The last tests
// cover repeated builds, a retry after failure and builds that lack a needed class.
Name* nm(const char* s) {
    return Name::internByteArray(std::string_view(s));
}

class CompilerEnvironmentTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!CompilerWorld::haveLibrary()) GTEST_SKIP() << "no class library";
        world = std::make_unique<CompilerWorld>();
        // Sets the path in the context directly, since these tests use no driver. A test that
        // wants another path or option must change it before it calls buildEnvironment.
        env().classPath = CompilerWorld::libraryPath();
    }
    void TearDown() override { world.reset(); }

    static CompilerContext& env() { return CompilerContext::instance(); }

    // Every operator entry of the name, in entry order.
    static std::vector<OperatorSymbol*> operators(const char* name) {
        // The scope's chain runs from the newest entry to the oldest, so each hit is inserted at
        // the front to get back the order of entry.
        std::vector<OperatorSymbol*> found;
        for (Symbol* e = env().predefinedScope->elements(); e; e = e->nextInScope)
            if (e->kind == SymbolKinds::kMethod && e->name == nm(name))
                found.insert(found.begin(), static_cast<OperatorSymbol*>(e));
        return found;
    }
    // The operator entry of the name and operand types.
    static OperatorSymbol* op(const char* name, std::vector<Type*> operands) {
        // Operands are compared as type pointers, so callers must pass the context's own type
        // objects. Null means that the table has no such entry.
        for (OperatorSymbol* o : operators(name))
            if (*o->type->argTypes() == operands) return o;
        return nullptr;
    }

    std::unique_ptr<CompilerWorld> world;
};

TEST_F(CompilerEnvironmentTest, ConstructionMakesBasicTypesWithWrappersBeforeAnyClassFile) {
    CompilerContext& e = env();
    // No build has been asked for yet, so what follows comes from construction alone and needs no
    // class file.
    EXPECT_FALSE(e.built);
    const struct {
        Type* type;
        int tag;
        const char* name;
        const char* box;
    } cases[] = {
        {e.byteType, kByte, "byte", "java.lang.Byte"},
        {e.shortType, kShort, "short", "java.lang.Short"},
        {e.charType, kChar, "char", "java.lang.Character"},
        {e.intType, kInt, "int", "java.lang.Integer"},
        {e.longType, kLong, "long", "java.lang.Long"},
        {e.floatType, kFloat, "float", "java.lang.Float"},
        {e.doubleType, kDouble, "double", "java.lang.Double"},
        {e.booleanType, kBoolean, "boolean", "java.lang.Boolean"},
        {e.voidType, kVoid, "void", "java.lang.Void"},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.type, nullptr) << c.name;
        EXPECT_EQ(c.type->tag, c.tag);
        EXPECT_EQ(c.type->typeSymbol->name, nm(c.name));
        // Both tables are indexed by the type's tag, so a type and its wrapper name must sit at
        // the same index.
        EXPECT_EQ(e.typeByTag[c.tag], c.type);
        EXPECT_EQ(e.boxClassName[c.tag], nm(c.box));
    }
    // Tag 11 ends as the provisional String type, with no wrapper; "<any>" and "<anything>"
    // replace their entries too.
    EXPECT_EQ(e.typeByTag[kClass], e.provisionalStringType);
    EXPECT_EQ(e.boxClassName[kClass], nullptr);
    EXPECT_EQ(e.typeByTag[kNull], e.nullType);
    EXPECT_EQ(e.typeByTag[kAny], e.anyType);
    EXPECT_EQ(e.typeByTag[kAnything], e.anythingType);
    EXPECT_EQ(e.rootScope->owner, e.predefinedClass);
    EXPECT_EQ(e.rootPackage->name, nullptr);
    ASSERT_NE(CompilerEnvironment::errorSymbol, nullptr);
    // The kind has its five low bits set, 1 + 2 + 4 + 8 + 16 = 0x1f, and the flags 9 are public
    // (1) plus static (8).
    EXPECT_EQ(CompilerEnvironment::errorSymbol->kind, 0x1f);
    EXPECT_EQ(CompilerEnvironment::errorSymbol->flags, 9);
    EXPECT_EQ(CompilerEnvironment::errorSymbol->type, e.anyType);
}

TEST_F(CompilerEnvironmentTest, BuildLoadsTheCoreClassesAndEntersConstantsAndArrayMembers) {
    CompilerContext& e = env();
    e.buildEnvironment();
    ASSERT_TRUE(e.built);
    EXPECT_EQ(e.objectClass->fullName(), nm("java.lang.Object"));
    // stringType must be the very type object of the loaded class, as later comparisons go by
    // pointer.
    EXPECT_EQ(e.stringType, e.stringClass->type);
    EXPECT_EQ(e.runtimeExceptionClass->fullName(), nm("java.lang.RuntimeException"));
    EXPECT_EQ(e.errorType->typeSymbol->fullName(), nm("java.lang.Error"));
    // String constants' provisional class type now reaches the members of String.
    EXPECT_EQ(e.provisionalStringType->typeSymbol->superclass, e.stringClass);
    ASSERT_NE(e.defaultThrown, nullptr);
    // The default list of thrown types has exactly one element, Throwable.
    EXPECT_EQ(e.defaultThrown->head, e.throwableType);
    EXPECT_EQ(e.defaultThrown->tail, nullptr);

    EXPECT_EQ(e.nullSymbol->type, e.nullType);
    // The pointer comparison relies on IntConstantType::of answering the same object for the same
    // tag and value.
    EXPECT_EQ(e.trueSymbol->type, IntConstantType::of(kBoolean, 1));
    EXPECT_EQ(e.falseSymbol->type, IntConstantType::of(kBoolean, 0));
    // 0x19 is 0x01 + 0x08 + 0x10, that is public, static and final.
    EXPECT_EQ(e.trueSymbol->flags, 0x19);
    // A scope holds entries of its own, and origin leads from the entry to the symbol that was
    // entered. Comparing the entry itself with trueSymbol would fail.
    EXPECT_EQ(e.predefinedScope->lookup(nm("true"))->origin, e.trueSymbol);
    EXPECT_EQ(e.predefinedScope->lookup(nm("int"))->origin, e.intType->typeSymbol);
    EXPECT_EQ(e.predefinedScope->lookup(nm("<any>"))->origin, e.anyType->typeSymbol);

    // Arrays: length (public final int), clone (of Object, returning Object), and Object's
    // members behind them.
    ClassSymbol* array = e.arrayClassType->typeSymbol;
    EXPECT_EQ(array->superclass, e.objectClass);
    EXPECT_EQ(array->members, e.arrayMembers);
    Symbol* length = e.arrayMembers->lookup(nm("length"));
    EXPECT_EQ(length->origin, e.lengthSymbol);
    EXPECT_EQ(e.lengthSymbol->flags, 0x11);
    EXPECT_EQ(e.lengthSymbol->type, e.intType);
    Symbol* clone = e.arrayMembers->lookup(nm("clone"));
    EXPECT_EQ(clone->owner, e.objectClass);
    EXPECT_EQ(clone->flags, 1);
    EXPECT_EQ(clone->type->resultType(), e.objectType);
    EXPECT_TRUE(clone->type->argTypes()->empty());
    // lookup answers an entry even for a missing name, so a non-null scope is what proves that
    // hashCode was found among Object's members.
    EXPECT_TRUE(e.arrayMembers->lookup(nm("hashCode"))->scope != nullptr);
}

TEST_F(CompilerEnvironmentTest, OperatorTableHasItsEntriesInOrderWithTheirOpcodes) {
    CompilerContext& e = env();
    e.buildEnvironment();
    int unary = 0;
    int binary = 0;
    for (Symbol* s = e.predefinedScope->elements(); s; s = s->nextInScope) {
        // The same scope holds the basic types and the constants, so other kinds are passed over
        // before the counting.
        if (s->kind != SymbolKinds::kMethod) continue;
        EXPECT_EQ(s->flags, SymbolFlags::kPublic | SymbolFlags::kStatic);
        EXPECT_EQ(s->owner, e.predefinedClass);
        EXPECT_EQ(s->type->thrownTypes(), nullptr);
        (s->type->argTypes()->size() == 1 ? unary : binary)++;
    }
    // Together with the binary ones this makes 99 operator entries. A new operator in the table
    // changes one of the two counts.
    EXPECT_EQ(unary, 25);
    EXPECT_EQ(binary, 74);

    Type* I = e.intType;
    Type* J = e.longType;
    Type* F = e.floatType;
    Type* D = e.doubleType;
    Type* Z = e.booleanType;
    Type* S = e.stringType;
    Type* O = e.objectType;
    // Packs two instruction codes into one number. Multiplying by 512 leaves the low nine bits to
    // the branch: code(150, 155) is 76800 + 155 = 76955, which gives back 150 by dividing by 512
    // and 155 as the remainder.
    auto code = [](int first, int branch) { return first * 512 + branch; };
    const struct {
        const char* name;
        std::vector<Type*> operands;
        Type* result;
        int opcode;
    } cases[] = {
        {"+", {I}, I, 0},
        {"-", {D}, D, 119},
        {"~", {J}, J, 131},
        {"++", {e.charType}, e.charType, 96},
        {"--", {F}, F, 102},
        {"!", {Z}, Z, 257},
        {"+", {I, I}, I, 96},
        {"+", {S, e.anythingType}, S, 256},
        {"+", {e.anythingType, S}, S, 256},
        {"+", {S, S}, S, 256},
        {"%", {D, D}, D, 115},
        {"<<", {I, J}, I, 120},
        {"<<", {J, I}, J, 121},
        {">>>", {I, J}, I, 124},
        {"<", {F, F}, Z, code(150, 155)},
        {"<=", {D, D}, Z, code(152, 158)},
        {">", {F, F}, Z, code(149, 157)},
        {">=", {D, D}, Z, code(151, 156)},
        {"<", {J, J}, Z, code(148, 155)},
        {"<", {I, I}, Z, 161},
        {"==", {O, O}, Z, 165},
        {"!=", {Z, Z}, Z, 160},
        {"==", {F, F}, Z, code(149, 153)},
        {"&", {Z, Z}, Z, 126},
        {"^", {Z, Z}, Z, 130},
        {"&&", {Z, Z}, Z, 258},
        {"||", {Z, Z}, Z, 259},
    };
    // Comparisons of long, float and double need the packed pair, while int comparisons such as
    // 161 are a single code. The values 256 to 259 do not fit in one byte, so they cannot be
    // class-file instructions.
    for (const auto& c : cases) {
        OperatorSymbol* o = op(c.name, c.operands);
        ASSERT_NE(o, nullptr) << c.name << " with " << c.operands.size() << " operands";
        EXPECT_EQ(o->opcode, c.opcode) << c.name;
        EXPECT_EQ(o->type->resultType(), c.result) << c.name;
    }
    // The entries of one name keep the table's order: int, long, float, double, then the rest.
    std::vector<OperatorSymbol*> plus = operators("+");
    // Eleven is four unary entries at index 0 to 3, then seven binary ones: int, long, float and
    // double from index 4, followed by the three String forms. The one with anything on the left
    // comes last, at index 10.
    ASSERT_EQ(plus.size(), 11u);
    EXPECT_EQ(plus[0]->type->argTypes()->at(0), I);
    EXPECT_EQ(plus[4]->type->argTypes()->size(), 2u);
    EXPECT_EQ(plus[4]->opcode, 96);
    EXPECT_EQ(plus[10]->type->argTypes()->at(0), e.anythingType);
    // No shift takes a float or double count.
    EXPECT_EQ(op("<<", {I, F}), nullptr);
}

TEST_F(CompilerEnvironmentTest, BuildRunsOnceAndLoadsTheEvaluatorInterfaceOnlyWhenEvaluating) {
    CompilerContext& e = env();
    e.buildEnvironment();
    ClassSymbol* object = e.objectClass;
    Symbol* firstEntry = e.predefinedScope->elements();
    // The second call must leave the classes and the scope as they are. Had it entered anything,
    // the scope's first element would be a new one.
    e.buildEnvironment();
    EXPECT_EQ(e.objectClass, object);
    EXPECT_EQ(e.predefinedScope->elements(), firstEntry);
    EXPECT_EQ(e.evaluatorContextClass, nullptr);
    // The library has no evaluator interface: asking for it fails, and fails again later,
    // while the rest of the environment stays built.
    e.options.evaluating = true;
    EXPECT_THROW(e.buildEnvironment(), ClassFormatFault);
    EXPECT_TRUE(e.built);
    // The interface is asked for again although built is already true, so the missing class is not
    // remembered as done.
    EXPECT_THROW(e.buildEnvironment(), ClassFormatFault);
}

TEST_F(CompilerEnvironmentTest, AFailedBuildStaysUnbuiltAndIsTriedAgain) {
    CompilerContext& e = env();
    // With no class-path entry the first core class cannot be found, so the build fails and built
    // must stay false for the retry.
    e.classPath.clear();
    EXPECT_THROW(e.buildEnvironment(), ClassFormatFault);
    EXPECT_FALSE(e.built);
    e.classPath = CompilerWorld::libraryPath();
    e.buildEnvironment();
    EXPECT_TRUE(e.built);
    // Exactly one entry shows that the failed attempt left no operators behind that the retry
    // would have doubled.
    EXPECT_EQ(operators("||").size(), 1u);
}

TEST_F(CompilerEnvironmentTest, NativeBuildNeedsTheRuntimeClass) {
    CompilerContext& e = env();
    e.options.native = true;
    // A plain catch is used because the text of the fault is checked too. FAIL returns from the
    // test when the build goes through.
    try {
        e.buildEnvironment();
        FAIL() << "built without tessaly.bin.runtime";
    } catch (const ClassFormatFault& f) {
        EXPECT_NE(std::string(f.what()).find("runtime.class not found"), std::string::npos);
    }
    EXPECT_FALSE(e.built);
}

}  // namespace
}  // namespace kavo
