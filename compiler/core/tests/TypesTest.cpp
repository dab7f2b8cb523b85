// Tests of types: the assignability matrix against ecj, unique types, constants, texts, type lists.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

#include "CompilerFault.h"
#include "FrontFixture.h"
#include "MethodType.h"
#include "TypeList.h"

using namespace kavo;
using namespace kavo::test;
using namespace kavo::TypeTags;

namespace {

std::string str(const std::u16string& s) {
    return std::string(s.begin(), s.end());
}

// The source side of a matrix row: a type by its Java spelling, or a constant "type=literal".
Type* sourceType(FrontFixture& f, const std::string& s) {
    size_t eq = s.find('=');
    if (eq == std::string::npos) return f[s];
    std::string ty = s.substr(0, eq), lit = s.substr(eq + 1);
    if (ty == "long") return LongConstantType::of(kLong, 1);
    if (ty == "short") return IntConstantType::of(kShort, 1);
    if (ty == "byte") return IntConstantType::of(kByte, -1);
    if (ty == "char") {
        int v = lit == "'a'" ? 'a' : lit.find("00c8") != std::string::npos ? 0xC8 : 0xFFFF;
        return IntConstantType::of(kChar, v);
    }
    return IntConstantType::of(kInt, std::stoi(lit));
}

}  // namespace

// Every pair of the matrix answers what ecj decides, except where Java 1.1's rules differ:
// an array type implements Cloneable only (Serializable came with a later language edition).
TEST(TypesTest, AssignabilityMatrixMatchesEcj) {
    FrontFixture& f = FrontFixture::get();
    std::ifstream in(std::string(KAVO_TEST_DATA) + "/front/assign_matrix.txt");
    ASSERT_TRUE(in);
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream row(line);
        std::string s, t;
        int expect;
        row >> s >> t >> expect;
        if (s.find("[]") != std::string::npos && t == "java.io.Serializable")
            expect = 0;  // Java 1.1
        Type* source = sourceType(f, s);
        EXPECT_EQ(source->assignableTo(f[t]), expect == 1) << s << " -> " << t;
        if (s.find('=') == std::string::npos) {
            EXPECT_EQ(source->subtype(f[t]), expect == 1) << s << " <: " << t;
        }
        ++rows;
    }
    EXPECT_GT(rows, 600);
}

TEST(TypesTest, ErrorAndWildcardTypes) {
    FrontFixture& f = FrontFixture::get();
    Type* any = TypeEnvironment::anyType;
    Type* anything = TypeEnvironment::anythingType;
    for (const char* k : {"int", "boolean", "Object", "int[]", "null"}) {
        EXPECT_TRUE(any->subtype(f[k])) << k;
        EXPECT_TRUE(f[k]->subtype(any)) << k;
        EXPECT_TRUE(f[k]->subtype(anything)) << k;
        EXPECT_FALSE(anything->subtype(f[k])) << k;
    }
    EXPECT_TRUE(f["void"]->subtype(f["void"]));
    EXPECT_FALSE(f["void"]->subtype(f["int"]));
    Type* pkg = ClassSymbol::newPackageSymbol(nm("p"), TypeEnvironment::rootPackage)->type;
    try {
        pkg->subtype(f["int"]);
        FAIL();
    } catch (const CompilerFault& e) {
        EXPECT_STREQ(e.what(), "subtype p20");
    }
}

TEST(TypesTest, UniqueConstants) {
    FrontFixture::get();
    EXPECT_EQ(IntConstantType::of(kInt, 5), IntConstantType::of(kInt, 5));
    EXPECT_NE(static_cast<Type*>(IntConstantType::of(kInt, 5)), IntConstantType::of(kByte, 5));
    EXPECT_NE(DoubleConstantType::of(kDouble, 0.0), DoubleConstantType::of(kDouble, -0.0));
    double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(DoubleConstantType::of(kDouble, nan), DoubleConstantType::of(kDouble, nan));
    EXPECT_NE(FloatConstantType::of(kFloat, 0.0f), FloatConstantType::of(kFloat, -0.0f));
    EXPECT_EQ(LongConstantType::of(kLong, INT64_MIN), LongConstantType::of(kLong, INT64_MIN));
    // Many values share the 1024 chains and still come back as themselves.
    std::set<Type*> seen;
    for (int v = -3000; v < 3000; ++v) seen.insert(IntConstantType::of(kInt, v * 977));
    EXPECT_EQ(seen.size(), 6000u);
    for (int v = -3000; v < 3000; ++v) EXPECT_TRUE(seen.count(IntConstantType::of(kInt, v * 977)));
    EXPECT_EQ(IntConstantType::of(kInt, 5)->hash, ((5 * 41 + 0 + 6) & 1023));
}

// Conversions between constants follow Java's casts; the values come from the JDK's answers.
TEST(TypesTest, ConstantConversions) {
    FrontFixture::get();
    double inf = std::numeric_limits<double>::infinity();
    struct Case {
        Type* from;
        int to;
        const char16_t* text;
    } cases[] = {
        {DoubleConstantType::of(kDouble, std::nan("")), kInt, u"0"},
        {DoubleConstantType::of(kDouble, inf), kInt, u"2147483647"},
        {DoubleConstantType::of(kDouble, -inf), kLong, u"-9223372036854775808"},
        {DoubleConstantType::of(kDouble, 1e30), kInt, u"2147483647"},
        {DoubleConstantType::of(kDouble, 1e30), kLong, u"9223372036854775807"},
        {DoubleConstantType::of(kDouble, -1e30), kInt, u"-2147483648"},
        {DoubleConstantType::of(kDouble, -2.9), kInt, u"-2"},
        {FloatConstantType::of(kFloat, std::nanf("")), kLong, u"0"},
        {IntConstantType::of(kInt, 200), kByte, u"-56"},
        {IntConstantType::of(kInt, 65601), kChar, u"A"},
        {IntConstantType::of(kInt, 40000), kShort, u"-25536"},
        {IntConstantType::of(kInt, -1), kLong, u"-1"},
        {IntConstantType::of(kChar, 'x'), kInt, u"120"},
        {IntConstantType::of(kInt, 16777217), kFloat, u"1.6777216E7"},
        {LongConstantType::of(kLong, 4294967296LL + 7), kInt, u"7"},
        {LongConstantType::of(kLong, INT64_MAX), kDouble, u"9.223372036854776E18"},
        {DoubleConstantType::of(kDouble, 0.1), kFloat, u"0.1"},
        {FloatConstantType::of(kFloat, 0.1f), kDouble, u"0.10000000149011612"},
        {DoubleConstantType::of(kDouble, -0.0), kDouble, u"-0.0"},
        {IntConstantType::of(kBoolean, 1), kBoolean, u"true"},
        {StringConstantType::of(kClass, u"s"), kClass, u"s"},
    };
    for (const Case& c : cases) {
        Type* r = c.from->constantAs(c.to);
        EXPECT_EQ(r->tag, c.to);
        EXPECT_EQ(str(static_cast<PrimitiveType*>(r)->stringValue()), str(c.text))
            << str(c.from->toString());
    }
    EXPECT_EQ(IntConstantType::of(kInt, 3)->constantAs(kInt), IntConstantType::of(kInt, 3));
    EXPECT_EQ(IntConstantType::of(kInt, 3)->asConstant(), IntConstantType::of(kInt, 3));
    EXPECT_THROW(StringConstantType::of(kClass, u"1")->constantAs(kInt), CompilerFault);
    try {
        IntConstantType::of(kInt, 3)->constantAs(kArray);
        FAIL();
    } catch (const CompilerFault& e) {
        EXPECT_STREQ(e.what(), "bad tag: 13");
    }
    EXPECT_THROW(FrontFixture::get()["int"]->asConstant(), CompilerFault);
}

TEST(TypesTest, StringConstantsAreEqualByText) {
    FrontFixture& f = FrontFixture::get();
    Type* a = StringConstantType::of(kClass, u"x");
    Type* b = StringConstantType::of(kClass, u"y");
    EXPECT_NE(a, b);
    EXPECT_TRUE(a->assignableTo(b));
    EXPECT_TRUE(a->assignableTo(f["String"]));
    EXPECT_TRUE(a->assignableTo(f["Object"]));
    EXPECT_FALSE(a->assignableTo(f["Exception"]));
    EXPECT_TRUE(a->isPrimitive());
    EXPECT_FALSE(f["int"]->isPrimitive());
}

TEST(TypesTest, UniqueArrayAndMethodTypes) {
    FrontFixture& f = FrontFixture::get();
    EXPECT_EQ(ArrayType::of(f["int"]), f["int[]"]);
    EXPECT_EQ(f["int[]"]->typeSymbol->name, nm("int__Array"));
    EXPECT_EQ(f["int[]"]->typeSymbol->superclass, f["Object"]->typeSymbol);
    TypeList* thrown = new TypeList(f["java.io.IOException"], nullptr);
    MethodType* m1 = MethodType::of({f["int"], f["String"]}, f["void"], thrown);
    EXPECT_EQ(m1, MethodType::of({f["int"], f["String"]}, f["void"],
                                 new TypeList(f["java.io.IOException"], nullptr)));
    EXPECT_NE(m1, MethodType::of({f["int"], f["String"]}, f["void"], nullptr));
    EXPECT_NE(m1, MethodType::of({f["String"], f["int"]}, f["void"], thrown));
    EXPECT_EQ(str(m1->toString()), "(int, java.lang.String) -> void throws java.io.IOException");
    MethodType* m2 = MethodType::of({}, f["int[][]"], nullptr);
    EXPECT_EQ(str(m2->toString()), "() -> int[][]");
    EXPECT_EQ(m1->typeSig(), "(ILjava/lang/String;)V");
    EXPECT_EQ(m2->typeSig(), "()[[I");
    // Method subtyping: contravariant arguments, covariant result, covered throws.
    MethodType* narrow =
        MethodType::of({f["String"]}, f["String"], new TypeList(f["java.io.IOException"], nullptr));
    MethodType* wide =
        MethodType::of({f["String"]}, f["Object"], new TypeList(f["Exception"], nullptr));
    EXPECT_TRUE(narrow->subtype(wide));
    EXPECT_FALSE(wide->subtype(narrow));
    EXPECT_TRUE(narrow->subtype(TypeEnvironment::anythingType));
    EXPECT_FALSE(narrow->subtype(f["Object"]));
    EXPECT_TRUE(Type::hasErrorPart(ArrayType::of(TypeEnvironment::anyType)));
    EXPECT_TRUE(Type::hasErrorPart(MethodType::of({TypeEnvironment::anyType}, f["void"], nullptr)));
    EXPECT_FALSE(Type::hasErrorPart(m1));
}

TEST(TypesTest, Texts) {
    FrontFixture& f = FrontFixture::get();
    EXPECT_EQ(str(f["String[]"]->toString()), "java.lang.String[]");
    EXPECT_EQ(str(IntConstantType::of(kChar, 'c')->toString()), "char");
    EXPECT_EQ(str(StringConstantType::of(kClass, u"t")->toString()), "java.lang.String");
    EXPECT_EQ(str(Type(kInt, nullptr, 0).toString()), "?");
    EXPECT_EQ(str(LongConstantType::of(kLong, -5)->stringValue()), "-5");
    EXPECT_EQ(str(FloatConstantType::of(kFloat, 1e10f)->stringValue()), "1.0E10");
    EXPECT_EQ(str(DoubleConstantType::of(kDouble, 100.0)->stringValue()), "100.0");
    EXPECT_EQ(f["boolean"]->typeSig(), "Z");
    EXPECT_EQ(f["Object[][]"]->typeSig(), "[[Ljava/lang/Object;");
    EXPECT_EQ(TypeEnvironment::boxClassName[kChar], nm("java.lang.Character"));
    EXPECT_EQ(TypeEnvironment::boxClassName[kClass], nullptr);
}

TEST(TypesTest, TypeListSetOperations) {
    FrontFixture& f = FrontFixture::get();
    Type* ex = f["Exception"];
    Type* io = f["java.io.IOException"];
    Type* rt = f["RuntimeException"];
    Type* th = f["Throwable"];
    TypeList* withEx = TypeList::insert(nullptr, ex);
    EXPECT_EQ(TypeList::insert(withEx, io), withEx);
    TypeList* ioRt = TypeList::insert(TypeList::insert(nullptr, io), rt);
    EXPECT_EQ(TypeList::toArray(ioRt), (std::vector<Type*>{rt, io}));
    TypeList* replaced = TypeList::insert(ioRt, ex);
    EXPECT_EQ(TypeList::toArray(replaced), (std::vector<Type*>{ex}));
    // Removing reuses the cells below the last removed one.
    TypeList* tail = new TypeList(th, nullptr);
    TypeList* list = new TypeList(io, new TypeList(f["String"], tail));
    TypeList* removed = TypeList::removeSubtypes(list, ex);
    EXPECT_EQ(removed->tail, tail);
    EXPECT_EQ(removed->head, f["String"]);
    EXPECT_TRUE(TypeList::covers(withEx, io));
    EXPECT_FALSE(TypeList::covers(ioRt, ex));
    EXPECT_TRUE(TypeList::allCovered(ioRt, withEx));
    EXPECT_TRUE(TypeList::allCovered(nullptr, nullptr));
    EXPECT_FALSE(TypeList::allCovered(withEx, ioRt));
    EXPECT_EQ(TypeList::length(ioRt), 2);
    EXPECT_TRUE(TypeList::sameElements(ioRt, new TypeList(rt, new TypeList(io, nullptr))));
    EXPECT_FALSE(TypeList::sameElements(ioRt, new TypeList(rt, nullptr)));
    // The initializer combination lists exactly a's types in a's order.
    EXPECT_EQ(TypeList::toArray(TypeList::combine(ioRt, withEx)), TypeList::toArray(ioRt));
    EXPECT_EQ(TypeList::combine(nullptr, withEx), nullptr);
}
