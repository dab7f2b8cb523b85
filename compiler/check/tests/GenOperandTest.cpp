// GenOperandTest: the operand items' instruction choices, checked with javap and run under the
// strict verifier of the installed JVM.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "AssignOperand.h"
#include "ClassQualifierOperand.h"
#include "CodeGenTestHarness.h"
#include "CompilerFault.h"
#include "CondOperand.h"
#include "ConstOperand.h"
#include "LocalOperand.h"
#include "MemberOperand.h"

namespace kavo::test {
namespace {

using TT = std::vector<std::string>;

// Most tests here build a class by hand: a method is begun, operand items emit their loads,
// stores, calls and jumps into the current code of CodeGenState, the method is ended and the class
// is written. JdkCheck then lists the instructions, which are compared with a table, and where the
// class has a main it is run and its output compared too, so a wrong opcode and a wrong value both
// show. The tests on stash and on constant folding read the code buffer instead and need no JDK.
// The code state is static, so a test builds one method at a time.
class GenOperandTest : public ::testing::Test {
  protected:
    // The harness is reached through static calls, so it is set up and torn down around each test;
    // a test that fails halfway does not hand its half-built method to the next one.
    void SetUp() override { CodeGenHarness::setUp(); }
    void TearDown() override { CodeGenHarness::tearDown(); }

    static Type* t(const char* key) { return CodeGenHarness::type(key); }

    // Instructions of `method` other than the printing around the values.
    static TT valueInstructions(JdkCheck& jdk, const std::string& method) {
        // The listing keeps its order, so an expected list can be written in the order the
        // operands were used. Whole lines are kept, operands included.
        TT out;
        for (const std::string& i : jdk.instructions(method)) {
            // rfind with position 0 can match only at the start, so this is a prefix test. The
            // println prefix stops before the descriptor and so covers each overload, while
            // "return" is compared whole: an ireturn stays in the list, and so does a getstatic of
            // a field other than System.out.
            if (i.rfind("getstatic // Field java/lang/System.out", 0) == 0 ||
                i.rfind("invokevirtual // Method java/io/PrintStream.println", 0) == 0 ||
                i == "return")
                continue;
            out.push_back(i);
        }
        return out;
    }

    // Runs main of the class; expects exit 0 and the given output lines.
    static void expectRun(JdkCheck& jdk, const std::string& expected) {
        // Both checks are EXPECTs, so a non-zero exit still shows the difference in output. The
        // whole text is compared, including the newline after the last printed value. The javap
        // listing is streamed into the message because a verifier error is hard to read without
        // the code.
        std::string output;
        EXPECT_EQ(jdk.runJava(output), 0) << output << jdk.javap();
        EXPECT_EQ(output, expected);
    }

    // This only declares main; the caller still has to begin it. Being static with one String[]
    // parameter, main has args in slot 0, so the first local a test declares lands in slot 1.
    static MethodSymbol* declareMain(TestClass& c) {
        return c.declare("main", {t("String[]")}, t("void"),
                         SymbolFlags::kPublic | SymbolFlags::kStatic);
    }

    // Opcode 177 is the plain return of a void method. Methods with an int or boolean result emit
    // 172 (ireturn) themselves.
    static void emitReturn() { CodeGenState::emitOp(177); }
};

// Each value is loaded inside its own println, so the instruction list and the output lines follow
// the same order as the table, one entry of each per row.
TEST_F(GenOperandTest, IntConstantsChooseTheShortestLoad) {
    if (!JdkCheck::available()) GTEST_SKIP() << "no JDK";
    // The rows sit on both sides of each limit. iconst reaches from -1 to 5, so 6 and -2 take
    // bipush; a signed byte ends at -128 and 127, so -129 and 128 take sipush; a signed short ends
    // at -32768 and 32767, so -32769 and 32768 have to come from the constant pool.
    const struct {
        int32_t value;
        const char* insn;
    } cases[] = {{-1, "iconst_m1"},
                 {0, "iconst_0"},
                 {5, "iconst_5"},
                 {6, "bipush 6"},
                 {-2, "bipush -2"},
                 {-128, "bipush -128"},
                 {127, "bipush 127"},
                 {128, "sipush 128"},
                 {-129, "sipush -129"},
                 {-32768, "sipush -32768"},
                 {32767, "sipush 32767"},
                 {32768, "ldc // int 32768"},
                 {-32769, "ldc // int -32769"},
                 {std::numeric_limits<int32_t>::min(), "ldc // int -2147483648"}};
    TestClass c("IntConsts");
    MethodSymbol* main = declareMain(c);
    c.begin(main);
    std::string expectedOut;
    TT expected;
    for (const auto& k : cases) {
        // println is given a type tag, which selects the overload, and a callback that pushes the
        // value. The callback form is needed because System.out must already be on the stack below
        // the value.
        Printing::get().println(TypeTags::kInt, [&] {
            GenOperand::makeConstOperand(IntConstantType::of(TypeTags::kInt, k.value))
                ->load(t("int"));
        });
        // The expected code and output are collected in the loop that emits them, so a new row in
        // the table needs no second list to be kept in step.
        expected.push_back(k.insn);
        expectedOut += std::to_string(k.value) + "\n";
    }
    emitReturn();
    TestClass::end();
    // The class can be written only after its method has been ended, and the JDK works on what
    // write hands over, so the order end, write, check is fixed.
    JdkCheck jdk("IntConsts", c.write());
    EXPECT_EQ(valueInstructions(jdk, "main"), expected);
    expectRun(jdk, expectedOut);
}

TEST_F(GenOperandTest, WideAndFloatingConstants) {
    if (!JdkCheck::available()) GTEST_SKIP() << "no JDK";
    // A row gives the constant, the println overload, the instruction expected and the text Java
    // prints. The tag is separate from the constant's type because one char constant is printed as
    // a number on purpose.
    struct Case {
        Type* constant;
        int tag;
        const char* insn;
        const char* printed;
    };
    // Negative zero compares equal to zero, so a choice made with == would take fconst_0 or
    // dconst_0 and print 0.0; the pool load keeps the sign. fconst reaches 2 but dconst stops at
    // 1, hence the pool for 2.0d, and a long has short forms for 0 and 1 only. Char 0xFFFF is
    // 65535, above the sipush limit of 32767, so it needs ldc although a char has 16 bits.
    const Case cases[] = {
        {LongConstantType::of(TypeTags::kLong, 0), TypeTags::kLong, "lconst_0", "0"},
        {LongConstantType::of(TypeTags::kLong, 1), TypeTags::kLong, "lconst_1", "1"},
        {LongConstantType::of(TypeTags::kLong, 2), TypeTags::kLong, "ldc2_w // long 2l", "2"},
        {LongConstantType::of(TypeTags::kLong, -1), TypeTags::kLong, "ldc2_w // long -1l", "-1"},
        {FloatConstantType::of(TypeTags::kFloat, 0.0f), TypeTags::kFloat, "fconst_0", "0.0"},
        {FloatConstantType::of(TypeTags::kFloat, -0.0f), TypeTags::kFloat, "ldc // float -0.0f",
         "-0.0"},
        {FloatConstantType::of(TypeTags::kFloat, 1.0f), TypeTags::kFloat, "fconst_1", "1.0"},
        {FloatConstantType::of(TypeTags::kFloat, 2.0f), TypeTags::kFloat, "fconst_2", "2.0"},
        {FloatConstantType::of(TypeTags::kFloat, 0.5f), TypeTags::kFloat, "ldc // float 0.5f",
         "0.5"},
        {DoubleConstantType::of(TypeTags::kDouble, 0.0), TypeTags::kDouble, "dconst_0", "0.0"},
        {DoubleConstantType::of(TypeTags::kDouble, -0.0), TypeTags::kDouble,
         "ldc2_w // double -0.0d", "-0.0"},
        {DoubleConstantType::of(TypeTags::kDouble, 1.0), TypeTags::kDouble, "dconst_1", "1.0"},
        {DoubleConstantType::of(TypeTags::kDouble, 2.0), TypeTags::kDouble, "ldc2_w // double 2.0d",
         "2.0"},
        {StringConstantType::of(TypeTags::kClass, u"text"), 100, "ldc // String text", "text"},
        {IntConstantType::of(TypeTags::kChar, 65), TypeTags::kChar, "bipush 65", "A"},
        {IntConstantType::of(TypeTags::kChar, 0xFFFF), TypeTags::kInt, "ldc // int 65535", "65535"},
        {IntConstantType::of(TypeTags::kBoolean, 1), TypeTags::kBoolean, "iconst_1", "true"},
    };
    TestClass c("WideConsts");
    c.begin(declareMain(c));
    std::string expectedOut;
    TT expected;
    for (const Case& k : cases) {
        // The constant serves as its own target type, so the load involves no conversion and the
        // row tests the choice of instruction alone.
        Printing::get().println(
            k.tag, [&] { GenOperand::makeConstOperand(k.constant)->load(k.constant); });
        expected.push_back(k.insn);
        expectedOut += std::string(k.printed) + "\n";
    }
    emitReturn();
    TestClass::end();
    JdkCheck jdk("WideConsts", c.write());
    EXPECT_EQ(valueInstructions(jdk, "main"), expected);
    expectRun(jdk, expectedOut);
}

// ldc has a one-byte index and so reaches entry 255; entry 256 needs the two-byte index of ldc_w.
// This class has no main: only its listing is checked, it is not run.
TEST_F(GenOperandTest, PoolIndexesFrom256UseLdcW) {
    if (!JdkCheck::available()) GTEST_SKIP() << "no JDK";
    TestClass c("ManyConsts");
    MethodSymbol* m = c.declare("sum", {}, t("int"), SymbolFlags::kPublic | SymbolFlags::kStatic);
    c.begin(m);
    // Each distinct large int is a new pool entry: entries 1..300.
    for (int i = 0; i < 300; ++i) {
        // Values from 100000 up do not fit sipush, so each one must go to the pool. Adding after
        // each load keeps at most two ints on the stack; pushing all 300 first would need a depth
        // of 300.
        ConstOperand::emitInt(100000 + i);
        if (i > 0) CodeGenState::emitOp(96);  // iadd
    }
    CodeGenState::emitOp(172);
    TestClass::end();
    JdkCheck jdk("ManyConsts", c.write());
    TT insns = jdk.instructions("sum");
    // The two size checks are ASSERTs: the second one guards the indexing below and stops the test
    // before 300 separate mismatches are printed.
    ASSERT_GE(insns.size(), 300u);
    TT loads;
    for (const std::string& i : insns)
        if (i != "iadd" && i != "ireturn") loads.push_back(i);
    ASSERT_EQ(loads.size(), 300u);
    // The switch falls between i = 254, which is entry 255 and loads 100254 with ldc, and i = 255,
    // which is entry 256 and loads 100255 with ldc_w. This holds only while the loads are the
    // first thing to enter the pool; an entry made earlier would shift the border.
    for (size_t i = 0; i < loads.size(); ++i) {
        // Pool entry i + 1 holds the constant 100000 + i.
        const std::string op = i + 1 < 256 ? "ldc" : "ldc_w";
        EXPECT_EQ(loads[i], op + " // int " + std::to_string(100000 + i));
    }
    // Depth 2 is the running sum plus the next constant. A static method without parameters that
    // declares no variable has no locals.
    EXPECT_NE(jdk.javap().find("stack=2, locals=0"), std::string::npos);
}

// Three encodings are covered: slots 0 to 3 have opcodes of their own, slots up to 255 take a
// one-byte index, and from 256 on the wide form is needed, which the listing shows as istore_w and
// iload_w.
TEST_F(GenOperandTest, LocalSlotsUseShortWideAndIndexedForms) {
    if (!JdkCheck::available()) GTEST_SKIP() << "no JDK";
    TestClass c("Slots");
    c.begin(declareMain(c));  // args in slot 0
    // The long is not put in this vector, so index and slot drift apart: indexes 0 to 2 are slots
    // 1 to 3, and from index 3 on the slot is the index plus 3. Index 252 is slot 255, 253 is slot
    // 256 and 297 is slot 300.
    std::vector<VariableSymbol*> locals;
    // Slots 1-3 int, 4-5 long, 6.. ints up to slot 300.
    for (int s = 1; s <= 3; ++s)
        locals.push_back(c.local(("i" + std::to_string(s)).c_str(), t("int")));
    // A long takes two slots, 4 and 5, so the next int begins at 6.
    VariableSymbol* wideLong = c.local("l4", t("long"));
    for (int s = 6; s <= 300; ++s)
        locals.push_back(c.local(("i" + std::to_string(s)).c_str(), t("int")));
    // The index arithmetic of this test rests on the long being in slot 4, so the test stops here
    // if it is not. Operands are made from the variable number, and slotOf gives the slot behind
    // it.
    ASSERT_EQ(CodeGenState::slotOf(wideLong->varNumber), 4);
    // The constant is stored and then read back by a second operand made from the same variable
    // number, so that both the store and the load form are listed and executed.
    auto storeLoad = [&](VariableSymbol* v, Type* ty, Type* constant, int printTag) {
        GenOperand::makeConstOperand(constant)->load(ty);
        GenOperand::makeLocalOperand(nullptr, v->varNumber)->store(ty);
        Printing::get().println(
            printTag, [&] { GenOperand::makeLocalOperand(nullptr, v->varNumber)->load(ty); });
    };
    // Slots 1, 3, 6, 255, 256 and 300, then the long in slot 4.
    for (int idx : {0, 2, 3, 252, 253, 297}) {
        VariableSymbol* v = locals[static_cast<size_t>(idx)];
        // Each variable holds its own slot number. A store or load that went to another slot would
        // print a wrong number at run time even if the listing looked plausible.
        storeLoad(v, t("int"),
                  IntConstantType::of(TypeTags::kInt, CodeGenState::slotOf(v->varNumber)),
                  TypeTags::kInt);
    }
    // The value 1 gives lconst_1. The long sits just past the short forms, which end at slot 3, so
    // lstore and lload are expected with an index.
    storeLoad(wideLong, t("long"), LongConstantType::of(TypeTags::kLong, 1), TypeTags::kLong);
    emitReturn();
    TestClass::end();
    JdkCheck jdk("Slots", c.write());
    const TT expected = {"iconst_1",   "istore_1",     "iload_1",     "iconst_3",     "istore_3",
                         "iload_3",    "bipush 6",     "istore 6",    "iload 6",      "sipush 255",
                         "istore 255", "iload 255",    "sipush 256",  "istore_w 256", "iload_w 256",
                         "sipush 300", "istore_w 300", "iload_w 300", "lconst_1",     "lstore 4",
                         "lload 4"};
    EXPECT_EQ(valueInstructions(jdk, "main"), expected);
    expectRun(jdk, "1\n3\n6\n255\n256\n300\n1\n");
}

// iinc holds a one-byte slot and a signed one-byte delta. The deltas here stay within -128 to 127,
// so only the slot decides between iinc and iinc_w.
TEST_F(GenOperandTest, IncrementUsesIincWithWideFormFromSlot256) {
    if (!JdkCheck::available()) GTEST_SKIP() << "no JDK";
    TestClass c("Incs");
    c.begin(declareMain(c));
    std::vector<VariableSymbol*> ints;
    // The names start at 1 because args holds slot 0. An int in slot n is thus at index n - 1, and
    // index 255 is slot 256, the first that needs the wide form.
    for (int s = 1; s <= 256; ++s)
        ints.push_back(c.local(("v" + std::to_string(s)).c_str(), t("int")));
    // Rows on the same variable build on each other, so their order matters: slot 4 goes 0 + 5 = 5
    // and then 5 - 128 = -123, and slot 256 goes 0 - 1 = -1 and then -1 + 127 = 126.
    const struct {
        int index;  // into ints: slot index + 1
        int32_t delta;
        const char* insn;
        int32_t printed;
    } cases[] = {{3, 5, "iinc 4 5", 5},
                 {3, -128, "iinc 4 -128", -123},
                 {0, 127, "iinc 1 127", 127},
                 {255, -1, "iinc_w 256 -1", -1},
                 {255, 127, "iinc_w 256 127", 126}};
    // Only the three variables used below are set to zero. They must be, since iinc reads the
    // local and the verifier rejects a read of a local that has no value yet.
    for (int idx : {0, 3, 255}) {
        ConstOperand::emitInt(0);
        GenOperand::makeLocalOperand(nullptr, ints[static_cast<size_t>(idx)]->varNumber)
            ->store(t("int"));
    }
    std::string out;
    TT expected;
    for (const auto& k : cases) {
        const int n = ints[static_cast<size_t>(k.index)]->varNumber;
        GenOperand::makeLocalOperand(nullptr, n)->increment(k.delta);
        expected.push_back(k.insn);
        Printing::get().println(TypeTags::kInt,
                                [&] { GenOperand::makeLocalOperand(nullptr, n)->load(t("int")); });
        out += std::to_string(k.printed) + "\n";
    }
    emitReturn();
    TestClass::end();
    JdkCheck jdk("Incs", c.write());
    TT incs;
    // The prefix iinc also matches iinc_w, so both forms are collected while the loads, stores and
    // printing drop out.
    for (const std::string& i : jdk.instructions("main"))
        if (i.rfind("iinc", 0) == 0) incs.push_back(i);
    EXPECT_EQ(incs, expected);
    expectRun(jdk, out);
}

// Each row loads a source variable, converts it, stores the result in a variable of the target
// type and prints that variable, so the verifier sees the converted value under its new type as
// well.
TEST_F(GenOperandTest, PrimitiveConversions) {
    if (!JdkCheck::available()) GTEST_SKIP() << "no JDK";
    struct Case {
        const char* from;
        const char* to;
        // Where no direct instruction exists the way leads through int: float to short is f2i and
        // then i2s. Char to int needs no code, as a char is already an int on the stack, but char
        // to short needs i2s because chars above 32767 do not fit.
        TT insns;      // between the load of the source and the store of the target
        int printTag;  // the println overload (sub-int values print as int)
        // 70000 is 0x11170: its low 16 bits are 0x1170 = 4464 and its low 8 bits 0x70 = 112. The
        // low 32 bits of -2^40 - 1 are all ones, so -1. 1e10 exceeds int and f2i stops at
        // 2147483647, whose low 16 bits make short -1. -3.75 is cut to -3, which as a char is
        // 65533, and byte -5 as a char is 65531.
        const char* printed;
    };
    // The source values: int 70000, long -2^40 - 1, float 1e10, double -3.75, char 'A', byte -5.
    const Case cases[] = {
        {"int", "char", {"i2c"}, TypeTags::kInt, "4464"},
        {"int", "byte", {"i2b"}, TypeTags::kInt, "112"},
        {"int", "short", {"i2s"}, TypeTags::kInt, "4464"},
        {"int", "long", {"i2l"}, TypeTags::kLong, "70000"},
        {"int", "float", {"i2f"}, TypeTags::kFloat, "70000.0"},
        {"int", "double", {"i2d"}, TypeTags::kDouble, "70000.0"},
        {"long", "int", {"l2i"}, TypeTags::kInt, "-1"},
        {"long", "byte", {"l2i", "i2b"}, TypeTags::kInt, "-1"},
        {"long", "double", {"l2d"}, TypeTags::kDouble, "-1.099511627777E12"},
        {"float", "int", {"f2i"}, TypeTags::kInt, "2147483647"},
        {"float", "long", {"f2l"}, TypeTags::kLong, "10000000000"},
        {"float", "short", {"f2i", "i2s"}, TypeTags::kInt, "-1"},
        {"double", "float", {"d2f"}, TypeTags::kFloat, "-3.75"},
        {"double", "char", {"d2i", "i2c"}, TypeTags::kInt, "65533"},
        {"char", "int", {}, TypeTags::kInt, "65"},
        {"char", "short", {"i2s"}, TypeTags::kInt, "65"},
        {"byte", "char", {"i2c"}, TypeTags::kInt, "65531"},
        {"byte", "long", {"i2l"}, TypeTags::kLong, "-5"},
    };
    TestClass c("Convs");
    c.begin(declareMain(c));
    // The key is the name of the type, the same string the rows use in from, so each source type
    // has exactly one variable.
    std::map<std::string, VariableSymbol*> src;
    const std::pair<const char*, Type*> values[] = {
        {"int", IntConstantType::of(TypeTags::kInt, 70000)},
        {"long", LongConstantType::of(TypeTags::kLong, -(int64_t{1} << 40) - 1)},
        {"float", FloatConstantType::of(TypeTags::kFloat, 1e10f)},
        {"double", DoubleConstantType::of(TypeTags::kDouble, -3.75)},
        {"char", IntConstantType::of(TypeTags::kChar, 'A')},
        {"byte", IntConstantType::of(TypeTags::kByte, -5)}};
    for (auto [name, value] : values) {
        VariableSymbol* v = c.local(name, t(name));
        GenOperand::makeConstOperand(value)->load(t(name));
        GenOperand::makeLocalOperand(nullptr, v->varNumber)->store(t(name));
        src[name] = v;
    }
    std::string out;
    TT expected;
    for (const Case& k : cases) {
        // The target is declared anew for each row because its type changes from row to row.
        VariableSymbol* target = c.local("target", t(k.to));
        GenOperand* item = GenOperand::makeLocalOperand(nullptr, src[k.from]->varNumber);
        // coerceRef answers the operand to go on with, so its result replaces item. Loading the
        // old operand instead would bypass the conversion under test.
        item = item->coerceRef(t(k.from), t(k.to));
        item->load(t(k.to));
        GenOperand::makeLocalOperand(nullptr, target->varNumber)->store(t(k.to));
        Printing::get().println(k.printTag, [&] {
            GenOperand::makeLocalOperand(nullptr, target->varNumber)->load(t(k.to));
        });
        out += std::string(k.printed) + "\n";
        // The instructions of all rows are joined into one flat list. A row with two steps adds
        // two entries and the char to int row adds none.
        expected.insert(expected.end(), k.insns.begin(), k.insns.end());
    }
    emitReturn();
    TestClass::end();
    JdkCheck jdk("Convs", c.write());
    TT convs;
    // The pattern must match the whole line, so only the conversion instructions are left. A
    // superfluous conversion would lengthen the list and be noticed, also in the row that expects
    // none.
    static const std::regex conv("^[ilfd]2[ilfdbcs]$");
    for (const std::string& i : jdk.instructions("main"))
        if (std::regex_match(i, conv)) convs.push_back(i);
    EXPECT_EQ(convs, expected);
    expectRun(jdk, out);
}

// Member access and invocation on a small runnable class: own fields, a private method, a super
// call, a constructor, an interface method, a static method of the JDK and array elements.
TEST_F(GenOperandTest, FieldsCallsAndAssignmentValues) {
    if (!JdkCheck::available()) GTEST_SKIP() << "no JDK";
    Printing& pr = Printing::get();
    // The interface flag on this symbol is what makes the call below an invokeinterface instead of
    // an invokevirtual.
    ClassSymbol* charSeq = CodeGenHarness::javaClass(
        "java.lang", "CharSequence", SymbolFlags::kPublic | SymbolFlags::kInterface);
    ClassSymbol* math = CodeGenHarness::javaClass("java.lang", "Math");
    ClassSymbol* object = t("Object")->typeSymbol;
    // The library methods are made by hand with just an owner, a name and a type. The descriptor
    // in the listing comes from that type, as in (I)C for charAt, so it has to agree with the real
    // method or the run would fail to link.
    auto* charAt = new MethodSymbol(SymbolFlags::kPublic | SymbolFlags::kAbstract, nm("charAt"),
                                    MethodType::of({t("int")}, t("char"), nullptr), charSeq);
    auto* abs = new MethodSymbol(SymbolFlags::kPublic | SymbolFlags::kStatic, nm("abs"),
                                 MethodType::of({t("long")}, t("long"), nullptr), math);
    auto* objectInit = new MethodSymbol(SymbolFlags::kPublic, MethodSymbol::initName,
                                        MethodType::of({}, t("void"), nullptr), object);
    auto* equals = new MethodSymbol(SymbolFlags::kPublic, nm("equals"),
                                    MethodType::of({t("Object")}, t("boolean"), nullptr), object);

    TestClass c("Calls");
    VariableSymbol* total =
        c.field("total", t("long"), SymbolFlags::kPrivate | SymbolFlags::kStatic);
    VariableSymbol* count = c.field("count", t("int"), 0);
    MethodSymbol* init = c.declare("<init>", {}, t("void"), SymbolFlags::kPublic);
    MethodSymbol* twice = c.declare("twice", {t("int")}, t("int"), SymbolFlags::kPrivate);
    MethodSymbol* run = c.declare("run", {}, t("void"), SymbolFlags::kPublic);
    MethodSymbol* main = declareMain(c);

    c.begin(init);
    // The verifier demands that a constructor call another constructor before it returns, so
    // Object's is called first. It is reached through the super operand, which loads this.
    GenOperand::superOperand()->select(nullptr, objectInit)->invoke();
    emitReturn();
    TestClass::end();

    auto params = c.begin(twice);
    // params[0] is this, since twice is not static, so the int argument is params[1].
    GenOperand::makeLocalOperand(nullptr, params[1]->varNumber)->load(t("int"));
    ConstOperand::emitInt(2);
    CodeGenState::emitOp(104);  // imul
    CodeGenState::emitOp(172);
    TestClass::end();

    c.begin(run);
    // this.count = 7, used as a value.
    pr.println(TypeTags::kInt, [&] {
        // select comes before the value is pushed because it leaves the receiver on the stack, and
        // putfield expects the receiver below the value. Loading the assign operand then gives
        // dup_x1: the copy goes below the receiver and remains when putfield has taken the other
        // two.
        GenOperand* left = GenOperand::thisOperand()->select(nullptr, count);
        ConstOperand::emitInt(7);
        GenOperand::makeAssignOperand(left)->load(t("int"));
    });
    // this.twice(5)
    pr.println(TypeTags::kInt, [&] {
        // The method is private, so the call is an invokespecial. 5 * 2 prints 10.
        GenOperand* m = GenOperand::thisOperand()->select(nullptr, twice);
        ConstOperand::emitInt(5);
        m->invoke();
    });
    // super.equals(this)
    pr.println(TypeTags::kBoolean, [&] {
        // A super call must not be dispatched on the object's class, so invokespecial is expected
        // here too. Object.equals compares identity, and this equals itself: true.
        GenOperand* m = GenOperand::superOperand()->select(nullptr, equals);
        GenOperand::thisOperand()->load(t("Object"));
        m->invoke();
    });
    // ((CharSequence) "abc").charAt(1)
    pr.println(TypeTags::kChar, [&] {
        GenOperand* s =
            GenOperand::makeConstOperand(StringConstantType::of(TypeTags::kClass, u"abc"));
        // load answers the operand for the value that now lies on the stack, and the select that
        // follows has to work on that one; going on with the constant operand could push the
        // string again.
        s = s->load(t("String"));
        GenOperand* m = s->select(nullptr, charAt);
        ConstOperand::emitInt(1);
        m->invoke();
    });
    // Math.abs(-9L)
    pr.println(TypeTags::kLong, [&] {
        // A static member needs no receiver, so the class qualifier adds no instruction and the
        // listing goes straight from the constant to invokestatic.
        GenOperand* m = GenOperand::classQualifier()->select(nullptr, abs);
        GenOperand::makeConstOperand(LongConstantType::of(TypeTags::kLong, -9))->load(t("long"));
        m->invoke();
    });
    // total = 5L, used as a value; then total read back.
    pr.println(TypeTags::kLong, [&] {
        // A static field has no words below the value, so the copy is a plain dup2, two words for
        // a long.
        GenOperand* left = GenOperand::classQualifier()->select(nullptr, total);
        GenOperand::makeConstOperand(LongConstantType::of(TypeTags::kLong, 5))->load(t("long"));
        GenOperand::makeAssignOperand(left)->load(t("long"));
    });
    // int[] a = new int[2]; a[1] = 3 used as a value; long[] b = new long[2]; b[0] = 2L likewise.
    VariableSymbol* a = c.local("a", t("int[]"));
    VariableSymbol* b = c.local("b", ArrayType::of(t("long")));
    ConstOperand::emitInt(2);
    // Opcode 188 is newarray and its operand names the element type: 10 for int here and 11 for
    // long below, as the listing confirms.
    CodeGenState::emitOp1(188, 10);
    GenOperand::makeLocalOperand(nullptr, a->varNumber)->store(t("int[]"));
    ConstOperand::emitInt(2);
    CodeGenState::emitOp1(188, 11);
    GenOperand::makeLocalOperand(nullptr, b->varNumber)->store(ArrayType::of(t("long")));
    pr.println(TypeTags::kInt, [&] {
        GenOperand::makeLocalOperand(nullptr, a->varNumber)->load(t("int[]"));
        ConstOperand::emitInt(1);
        // The index operand stands for an element whose array and index are already on the stack,
        // so both are pushed before it and the value after it. The copy has to go below two words,
        // which gives dup_x2.
        GenOperand* e = GenOperand::indexOperand();
        ConstOperand::emitInt(3);
        GenOperand::makeAssignOperand(e)->load(t("int"));
    });
    // This is the deepest point of the method: System.out, the array and the index take one word
    // each, the long value two and its copy two more, 7 in all.
    pr.println(TypeTags::kLong, [&] {
        GenOperand::makeLocalOperand(nullptr, b->varNumber)->load(ArrayType::of(t("long")));
        ConstOperand::emitInt(0);
        GenOperand* e = GenOperand::indexOperand();
        GenOperand::makeConstOperand(LongConstantType::of(TypeTags::kLong, 2))->load(t("long"));
        GenOperand::makeAssignOperand(e)->load(t("long"));
    });
    // Reading the field again shows that the assignment above stored the 5 and did not merely
    // leave it on the stack.
    pr.println(TypeTags::kLong,
               [&] { GenOperand::classQualifier()->select(nullptr, total)->load(t("long")); });
    emitReturn();
    TestClass::end();

    c.begin(main);
    CodeGenState::emitOp2(187, CodeGenState::poolIndex(c.symbol->type));  // new
    // The constructor call uses up one reference and leaves no result, so a second one is needed
    // for the call of run.
    GenOperand::stackOperand()->duplicate(c.symbol->type);
    GenOperand::makeMemberOperand(nullptr, init)->invoke();
    GenOperand::stackOperand()->select(nullptr, run)->invoke();
    emitReturn();
    TestClass::end();

    JdkCheck jdk("Calls", c.write());
    const TT expectedRun = {
        "aload_0",
        "bipush 7",
        "dup_x1",
        "putfield // Field count:I",
        "aload_0",
        "iconst_5",
        "invokespecial // Method twice:(I)I",
        "aload_0",
        "aload_0",
        "invokespecial // Method java/lang/Object.equals:(Ljava/lang/Object;)Z",
        "ldc // String abc",
        "iconst_1",
        "invokeinterface 2 // InterfaceMethod java/lang/CharSequence.charAt:(I)C",
        "ldc2_w // long -9l",
        "invokestatic // Method java/lang/Math.abs:(J)J",
        "ldc2_w // long 5l",
        "dup2",
        "putstatic // Field total:J",
        "iconst_2",
        "newarray int",
        "astore_1",
        "iconst_2",
        "newarray long",
        "astore_2",
        "aload_1",
        "iconst_1",
        "iconst_3",
        "dup_x2",
        "iastore",
        "aload_2",
        "iconst_0",
        "ldc2_w // long 2l",
        "dup2_x2",
        "lastore",
        "getstatic // Field total:J"};
    EXPECT_EQ(valueInstructions(jdk, "run"), expectedRun) << jdk.javap();
    const TT expectedMain = {"new // class Calls", "dup", "invokespecial // Method \"<init>\":()V",
                             "invokevirtual // Method run:()V", "return"};
    // main prints nothing itself, so its listing is compared unfiltered, with the final return
    // included.
    EXPECT_EQ(jdk.instructions("main"), expectedMain);
    // Deepest at the long array store used as a value: out, array, index, value and its copy.
    EXPECT_NE(jdk.javap().find("stack=7, locals=3, args_size=1"), std::string::npos);
    // One line per println in the order of run: the field assignment, twice, equals, charAt, abs,
    // the static assignment, the two array assignments and the field read back.
    expectRun(jdk, "7\n10\ntrue\nb\n9\n5\n3\n2\n5\n");
}

TEST_F(GenOperandTest, ConditionsAsValuesAndConstantConditions) {
    if (!JdkCheck::available()) GTEST_SKIP() << "no JDK";
    TestClass c("Conds");
    MethodSymbol* less =
        c.declare("less", {t("int"), t("int")}, t("boolean"), SymbolFlags::kStatic);
    MethodSymbol* main = declareMain(c);
    auto params = c.begin(less);
    GenOperand::makeLocalOperand(nullptr, params[0]->varNumber)->load(t("int"));
    GenOperand::makeLocalOperand(nullptr, params[1]->varNumber)->load(t("int"));
    // The condition is made with if_icmplt, but loading it as a value tests the opposite:
    // if_icmpge jumps to the iconst_0 at offset 9 and the true case falls through to iconst_1. The
    // goto then skips to the shared ireturn at offset 10.
    GenOperand::makeCondOperand(161)->load(t("boolean"));  // if_icmplt
    CodeGenState::emitOp(172);
    TestClass::end();

    c.begin(main);
    for (const auto& args : {std::pair{1, 2}, std::pair{2, 1}}) {
        Printing::get().println(TypeTags::kBoolean, [&] {
            ConstOperand::emitInt(args.first);
            ConstOperand::emitInt(args.second);
            GenOperand::makeMemberOperand(nullptr, less)->invoke();
        });
    }
    // if (k) print k else print !k, for a constant k: only one branch is generated, no jumps.
    for (int k : {1, 0}) {
        // The condition comes from a constant, not from a comparison, so its outcome is known
        // while generating. The cast is needed to reach jumpFalse.
        auto* cond = static_cast<CondOperand*>(
            GenOperand::makeConstOperand(IntConstantType::of(TypeTags::kBoolean, k))->makeCond());
        // For k = 1 the first println is kept and prints 11, and the else part is dropped as
        // unreachable. For k = 0 the false jump is certain, so the first println is dropped and
        // the else part prints 20. The goto asked for in between must not appear in the listing
        // either.
        JumpChain* elsePart = cond->jumpFalse();
        Printing::get().println(TypeTags::kInt, [&] { ConstOperand::emitInt(10 + k); });
        JumpChain* end = CodeGenState::branch(167);
        // The chain has to be resolved where the else part starts; that makes this place reachable
        // again when k is 0.
        CodeGenState::resolve(elsePart);
        Printing::get().println(TypeTags::kInt, [&] { ConstOperand::emitInt(20 + k); });
        CodeGenState::resolve(end);
    }
    emitReturn();
    TestClass::end();
    JdkCheck jdk("Conds", c.write());
    const TT expectedLess = {"iload_0", "iload_1",  "if_icmpge 9", "iconst_1",
                             "goto 10", "iconst_0", "ireturn"};
    EXPECT_EQ(jdk.instructions("less"), expectedLess);
    TT mainInsns = valueInstructions(jdk, "main");
    const TT expectedMain = {"iconst_1",  "iconst_2", "invokestatic // Method less:(II)Z",
                             "iconst_2",  "iconst_1", "invokestatic // Method less:(II)Z",
                             "bipush 11", "bipush 20"};
    EXPECT_EQ(mainInsns, expectedMain);
    expectRun(jdk, "true\nfalse\n11\n20\n");
}

// stash copies the value below the words its operand occupies.
TEST_F(GenOperandTest, StashChoosesTheDupForm) {
    TestClass c("Stash");
    MethodSymbol* m = c.declare("m", {}, t("void"), SymbolFlags::kStatic);
    // The two fields differ only in the static flag. They serve as operands here and are not
    // declared through the test class, as no class is written.
    auto* staticField = new VariableSymbol(SymbolFlags::kStatic, nm("s"), t("int"), c.symbol);
    auto* instanceField = new VariableSymbol(0, nm("f"), t("int"), c.symbol);
    // For the stack operand the type gives the words it occupies, one for int and two for long;
    // width is the size of the value to copy. The opcode follows as 89 + 3 * (width - 1) + words
    // below: an index operand has two words below, so a value of width 2 gives 89 + 3 + 2 = 94,
    // dup2_x2. this, no operand and a static field have none below.
    const struct {
        GenOperand* operand;
        const char* type;
        int width;
        int opcode;
    } cases[] = {
        {GenOperand::stackOperand(), "int", 1, 90},
        {GenOperand::stackOperand(), "long", 1, 91},
        {GenOperand::stackOperand(), "int", 2, 93},
        {GenOperand::stackOperand(), "long", 2, 94},
        {GenOperand::indexOperand(), "int", 1, 91},
        {GenOperand::indexOperand(), "int", 2, 94},
        {GenOperand::thisOperand(), "Object", 1, 89},
        {GenOperand::noneOperand(), "int", 2, 92},
        {GenOperand::makeMemberOperand(nullptr, staticField), "int", 1, 89},
        {GenOperand::makeMemberOperand(nullptr, staticField), "int", 2, 92},
        {GenOperand::makeMemberOperand(nullptr, instanceField), "int", 1, 90},
        {GenOperand::makeMemberOperand(nullptr, instanceField), "int", 2, 93},
    };
    for (const auto& k : cases) {
        // Beginning the same method again for each row gives an empty buffer, which the check for
        // exactly one byte at offset 0 relies on.
        c.begin(m);
        // No value was really pushed, so the depth is set by hand. Four words are what the largest
        // form, dup2_x2, works on.
        CodeGenState::depth = 4;
        k.operand->stash(t(k.type), k.width);
        ASSERT_EQ(CodeGenState::code->codeLength, 1);
        EXPECT_EQ(CodeGenState::get1(0), k.opcode) << k.type << " " << k.width;
    }
    // Conditions and assignments have no place below which a value could be kept, so asking them
    // must raise a fault and not pick some dup.
    EXPECT_THROW(GenOperand::makeCondOperand(153)->stash(t("int"), 1), CompilerFault);
    EXPECT_THROW(GenOperand::makeAssignOperand(GenOperand::indexOperand())->stash(t("int"), 1),
                 CompilerFault);
    // The methods begun here are not ended through TestClass::end, so the test lets go of the
    // operand items itself.
    GenOperand::releaseAll();
}

TEST_F(GenOperandTest, ConstantConversionsFoldWithoutCode) {
    TestClass c("Fold");
    c.begin(c.declare("m", {}, t("void"), SymbolFlags::kStatic));
    // The rows work out as 300 - 256 = 44, 200 - 256 = -56 and 40000 - 65536 = -25536; -1 as a
    // char is 65535, 2^32 + 5 keeps its low 32 bits, 5, and -2.9 is cut towards zero to -2.
    // Results narrower than int carry the int tag, while char to int leaves the constant with its
    // char tag.
    const struct {
        Type* constant;
        int from, to;
        int tag;
        int64_t value;
    } cases[] = {
        {IntConstantType::of(TypeTags::kInt, 300), 0, 5, TypeTags::kInt, 44},
        {IntConstantType::of(TypeTags::kInt, 200), 0, 5, TypeTags::kInt, -56},
        {IntConstantType::of(TypeTags::kInt, -1), 0, 6, TypeTags::kInt, 65535},
        {IntConstantType::of(TypeTags::kInt, 40000), 0, 7, TypeTags::kInt, -25536},
        {LongConstantType::of(TypeTags::kLong, (int64_t{1} << 32) + 5), 1, 0, TypeTags::kInt, 5},
        {IntConstantType::of(TypeTags::kInt, 7), 0, 1, TypeTags::kLong, 7},
        {IntConstantType::of(TypeTags::kChar, 66), 6, 0, TypeTags::kChar, 66},
        {DoubleConstantType::of(TypeTags::kDouble, -2.9), 3, 0, TypeTags::kInt, -2},
    };
    for (const auto& k : cases) {
        GenOperand* folded =
            GenOperand::makeConstOperand(k.constant)->coerce(k.constant, k.from, k.to);
        // The kind is asserted before the cast below, which is valid only for a constant operand.
        ASSERT_EQ(folded->kind, GenOperand::kConst);
        Type* v = static_cast<ConstOperand*>(folded)->constant;
        EXPECT_EQ(v->tag, k.tag);
        EXPECT_EQ(static_cast<PrimitiveType*>(v)->longValue(), k.value);
    }
    // The length is checked once after all rows, so a single instruction emitted by any of them is
    // caught.
    EXPECT_EQ(CodeGenState::code->codeLength, 0);
    TestClass::end();
}

}  // namespace
}  // namespace kavo::test
