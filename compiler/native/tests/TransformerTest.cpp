// NativeTransformer over small compiled classes: constants, fields, slots, procedures, units.
#include <algorithm>
#include <cmath>
#include <sstream>

#include "BackEndKinds.h"
#include "CompilerFault.h"
#include "JavaInternalError.h"
#include "MethodSymbol.h"
#include "PrimitiveType.h"
#include "TransformerHarness.h"
#include "TypeEnvironment.h"
#include "TypeTags.h"
#include "VariableSymbol.h"

namespace kavo {
namespace {

using namespace BackEndKinds;
using test::CompilerWorld;

class Transformer : public test::TransformerHarness {
  protected:
    // The lines of a trace that contain the text.
    static std::vector<std::string> linesWith(const std::string& trace, const std::string& text) {
        std::vector<std::string> found;
        std::istringstream in(trace);
        for (std::string line; std::getline(in, line);)
            if (line.find(text) != std::string::npos) found.push_back(line);
        return found;
    }
};

const char* const kShapes =
    "interface Shape { int area(); }\n"
    "class Base {\n"
    "    protected int id;\n"
    "    static int count;\n"
    "    void tick() {}\n"
    "    final void stay() {}\n"
    "}\n"
    "public class Small extends Base implements Shape {\n"
    "    final int K = 3;\n"
    "    static final long L = 5L;\n"
    "    static final double D = 1.5;\n"
    "    static final String S = \"s\";\n"
    "    final boolean flag = true;\n"
    "    float f;\n"
    "    Object o;\n"
    "    int[] a;\n"
    "    static Base b;\n"
    "    char c;\n"
    "    long lv;\n"
    "    public int area() { return K; }\n"
    "    private void hidden() {}\n"
    "    void tick() {}\n"
    "    native void nat();\n"
    "    static void main() {}\n"
    "    static void main(String[] args) {}\n"
    "}\n";

// The whole trace of one small class equals the committed text.
TEST_F(Transformer, SmallClassTrace) {
    compile({{"Small.java", kShapes}});
    std::string actual = trace(classNamed("Small"), true);
    std::ifstream in(std::string(KAVO_TEST_DATA) + "/transform_small.txt", std::ios::binary);
    std::string expected((std::istreambuf_iterator<char>(in)), {});
    if (actual != expected) std::ofstream("transform_small.actual.txt", std::ios::binary) << actual;
    EXPECT_EQ(actual, expected) << "actual trace written to transform_small.actual.txt";
}

// The record the stand-in keeps of a handle of the current class compilation.
#define RECORD(handle) (*[&]() {                                   \
    const RecordingBackEnd::Record* r = standIn.find(handle);      \
    EXPECT_NE(r, nullptr) << "handle " << (handle);                \
    static RecordingBackEnd::Record none;                          \
    return r != nullptr ? r : &none;                               \
}())

TEST_F(Transformer, MembersOfTheCompiledClass) {
    compile({{"Small.java", kShapes}});
    ClassSymbol* small = classNamed("Small");
    ClassSymbol* base = classNamed("Base");
    CompilerWorld::context().options.printTree = true;
    CompilerWorld::context().options.verbose = true;
    std::string t;
    Console::captureOutput(&t);
    begin(small);
    int32_t T = small->type->slot();
    const std::vector<int32_t>& fields = RECORD(T).items;
    auto isField = [&](Symbol* m) {
        return std::find(fields.begin(), fields.end(), m->slot()) != fields.end();
    };
    // A final int instance field initialised with 3 is a constant and no field of the type.
    Symbol* k = member(small, "K");
    EXPECT_EQ(RECORD(k->slot()).kind, SY_CONST);
    EXPECT_EQ(RECORD(k->slot()).value, 3);
    EXPECT_FALSE(isField(k));
    // Instance fields are fields with an address; static ones are variables of the unit.
    Symbol* f = member(small, "f");
    EXPECT_EQ(RECORD(f->slot()).kind, SY_FIELD);
    EXPECT_TRUE(isField(f));
    EXPECT_EQ(BE::methodProc(f->slot()), 8);  // after Base's int field at 4
    Symbol* b = member(small, "b");
    EXPECT_EQ(RECORD(b->slot()).kind, SY_VAR);
    EXPECT_EQ(RECORD(b->slot()).flags, 0x42);
    EXPECT_EQ(RECORD(b->slot()).level, 0);
    EXPECT_FALSE(isField(b));
    // A static field of another class is an imported variable of that class's unit.
    auto* count = static_cast<VariableSymbol*>(member(base, "count"));
    EXPECT_EQ(count->slot(), 0);  // not made while Base was filled in
    int32_t c = NativeTransformer::transDefinition(count, context);
    EXPECT_EQ(RECORD(c).kind, SY_VAR);
    EXPECT_EQ(RECORD(c).level, -1);
    EXPECT_EQ(RECORD(c).flags, 2);
    EXPECT_EQ(RECORD(base->unitSymbol).items.back(), c);
    EXPECT_EQ(NativeTransformer::transDefinition(count, context), c);
    // Private and final instance methods get slot -8.
    EXPECT_EQ(BE::methodSlot(member(small, "hidden")->slot()), -8);
    EXPECT_EQ(BE::methodSlot(member(base, "stay")->slot()), -8);
    // An override reuses the slot of the method it overrides.
    int32_t baseTick = BE::methodSlot(member(base, "tick")->slot());
    EXPECT_GT(baseTick, 0);
    EXPECT_EQ(BE::methodSlot(member(small, "tick")->slot()), baseTick);
    // An interface method's implementation gets a new slot besides its own, with its line.
    ASSERT_EQ(interfaces.entries().size(), 1u);
    EXPECT_EQ(interfaces.entries()[0].first, classNamed("Shape"));
    int32_t areaSlot = BE::methodSlot(member(small, "area")->slot());
    int32_t interfaceSlot = interfaces.entries()[0].second;
    EXPECT_GT(interfaceSlot, areaSlot);
    EXPECT_EQ(linesWith(t, "adding interface field "),
              std::vector<std::string>{"adding interface field method area() at " +
                                       std::to_string(interfaceSlot) + " to class Small"});
    // A native method is an external procedure, the others procedures.
    EXPECT_EQ(RECORD(BE::methodProc(member(small, "nat")->slot())).kind, SY_EXTPROC);
    EXPECT_EQ(RECORD(BE::methodProc(member(small, "area")->slot())).kind, SY_PROC);
    // main without parameters is the program's entry; the one with parameters is not.
    std::vector<std::string> mains;
    for (Symbol* e = small->members->lookup(Name::internByteArray("main")); e->scope;
         e = e->nextSameName()) {
        const std::vector<Type*>* args = e->origin->type->argTypes();
        std::string line = "    BE.makeMain(" + std::to_string(e->origin->slot()) + "[main])";
        EXPECT_EQ(linesWith(t, line).size(), args->empty() ? 1u : 0u) << line;
    }
    EXPECT_EQ(linesWith(t, "BE.makeMain(").size(), 1u);
    // The superclass reached again is not translated again.
    int32_t baseHandle = base->slot();
    EXPECT_EQ(NativeTransformer::transDefinition(base, context), baseHandle);
    EXPECT_EQ(linesWith(t, "genSym(SY_TYPE,8,-1,0,").size(), 3u);  // Object, Base, Shape
    EXPECT_EQ(linesWith(t, "importing class Base").size(), 1u);
    EXPECT_EQ(NativeTransformer::importedClasses(),
              (std::vector<ClassSymbol*>{classNamed("Shape"), base,
                                         classNamed("java.lang.Object")}));
    finish(small);
    Console::captureOutput(nullptr);
}

TEST_F(Transformer, UnitNames) {
    compile({{"p/q/Inside.java", "package p.q; public class Inside { }\n"},
             {"Outside.java", "class Outside extends p.q.Inside { }\n"}});
    ClassSymbol* inside = classNamed("p.q.Inside");
    ClassSymbol* outside = classNamed("Outside");
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(NativeTransformer::unitName(inside)->str(), "p_q_Inside");
    EXPECT_EQ(NativeTransformer::unitName(outside)->str(), "Outside");
    EXPECT_EQ(NativeTransformer::unitName(classNamed("java.lang.Object"))->str(),
              "java_lang_Object");
    begin(outside);
    EXPECT_EQ(BE::symbolName(outside->unitSymbol), "Outside");
    EXPECT_EQ(BE::symbolName(inside->unitSymbol), "p_q_Inside");
    EXPECT_EQ(BE::symbolName(BE::typeSymbol(inside->type->slot())), "p_q_Inside");
    finish(outside);
    // Slots and unit symbols are forgotten after the class.
    EXPECT_EQ(inside->slot(), 0);
    EXPECT_EQ(inside->unitSymbol, 0);
    EXPECT_EQ(outside->type->slot(), 0);
}

// A nested class stays visible in its outer class under its simple name, in a compiled class
// after flattening and in a library class read with its inner-class records: a name, neither
// translated as a member nor added as a field.
TEST_F(Transformer, NestedClassNamesAreNoMembers) {
    compile({{"Holder.java",
              "abstract class Holder extends Thread implements java.util.Map {\n"
              "    class Inner { int v; }\n"
              "    static class Nested { }\n"
              "    Character character;\n"
              "    java.util.Map map;\n"
              "    int x;\n"
              "}\n"}});
    ClassSymbol* holder = classNamed("Holder");
    ASSERT_NE(holder, nullptr);
    std::string t;
    ASSERT_NO_THROW(t = trace(holder, true)) << t;
    EXPECT_EQ(linesWith(t, "importing class java.lang.Thread").size(), 1u) << t;
    EXPECT_EQ(linesWith(t, "importing interface java.util.Map").size(), 1u) << t;
    for (const char* name : {",Inner,5)", ",Nested,6)", ",State,5)", ",Entry,5)"})
        EXPECT_EQ(linesWith(t, name).size(), 0u) << name << "\n" << t;
}

// Each class compilation starts afresh: the same class compiled twice is translated twice.
TEST_F(Transformer, EachCompilationTranslatesAgain) {
    compile({{"Twice.java", "class Twice { int x; }\n"}});
    ClassSymbol* twice = classNamed("Twice");
    std::string first = trace(twice, false);
    std::string second = trace(twice, false);
    auto withoutHandles = [](const std::string& text) {
        std::string out;
        for (char ch : text) {
            bool digit = ch >= '0' && ch <= '9';
            if (!digit)
                out += ch;
            else if (out.empty() || out.back() != '#')
                out += '#';
        }
        return out;
    };
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(withoutHandles(first), withoutHandles(second));
}

TEST_F(Transformer, ConstantsByTypeCode) {
    using namespace TypeTags;
    compile({{"K.java", "class K { }\n"}});
    begin(classNamed("K"));
    EXPECT_EQ(NativeTransformer::transConstant(IntConstantType::of(kInt, -7)), -7);
    EXPECT_EQ(NativeTransformer::transConstant(IntConstantType::of(kChar, 'A')), 65);
    EXPECT_EQ(NativeTransformer::transConstant(IntConstantType::of(kBoolean, 1)), 1);
    EXPECT_EQ(NativeTransformer::transConstant(IntConstantType::of(kByte, -1)), -1);
    int32_t l = NativeTransformer::transConstant(LongConstantType::of(kLong, INT64_MIN));
    EXPECT_EQ(RECORD(l).what, RecordingBackEnd::What::Constant);
    EXPECT_EQ(RECORD(l).longValue, INT64_MIN);
    int32_t f = NativeTransformer::transConstant(FloatConstantType::of(kFloat, 0.1f));
    EXPECT_EQ(RECORD(f).doubleValue, static_cast<double>(0.1f));
    int32_t d = NativeTransformer::transConstant(DoubleConstantType::of(kDouble, -0.0));
    EXPECT_TRUE(std::signbit(RECORD(d).doubleValue));
    EXPECT_EQ(NativeTransformer::transConstant(CompilerWorld::context().nullType), 0);
    EXPECT_THROW(NativeTransformer::transConstant(StringConstantType::of(kClass, u"s")),
                 JavaInternalError);
    try {
        NativeTransformer::transConstant(CompilerWorld::context().voidType);
        ADD_FAILURE() << "no fault";
    } catch (const CompilerFault& e) {
        EXPECT_STREQ(e.what(), "typecode");
    }
    // A string constant's type is java.lang.String's own.
    EXPECT_EQ(NativeTransformer::transType(StringConstantType::of(kClass, u"t"), context),
              NativeTransformer::transType(CompilerWorld::context().stringType, context));
    // Element sizes and class kinds.
    EXPECT_EQ(NativeTransformer::elementSize(CompilerWorld::context().booleanType), 1);
    EXPECT_EQ(NativeTransformer::elementSize(CompilerWorld::context().charType), 2);
    EXPECT_EQ(NativeTransformer::elementSize(CompilerWorld::context().doubleType), 8);
    EXPECT_EQ(NativeTransformer::elementSize(CompilerWorld::context().stringType), 4);
    // What the transformer does not translate.
    try {
        NativeTransformer::transDefinition(classNamed("K")->owner, context);
        ADD_FAILURE() << "no fault";
    } catch (const CompilerFault& e) {
        EXPECT_EQ(std::string(e.what()).rfind("bad transform kind: ", 0), 0u) << e.what();
    }
    try {
        NativeTransformer::transType(member(classNamed("java.lang.Object"), "hashCode")->type,
                                     context);
        ADD_FAILURE() << "no fault";
    } catch (const CompilerFault& e) {
        EXPECT_EQ(std::string(e.what()).rfind("bad transform type: ", 0), 0u) << e.what();
    }
    finish(classNamed("K"));
}

}  // namespace
}  // namespace kavo
