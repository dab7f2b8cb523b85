// ExprGenTest: code of the name, call and creation trees (arrays, initialisers, indexing,
// calls with argument conversion, -exclude), checked with javap and the JVM's verifier.
#include <gtest/gtest.h>

#include "ArrayIndexNode.h"
#include "ArrayInitNode.h"
#include "ArrayType.h"
#include "CodeGenTestHarness.h"
#include "CompilerFault.h"
#include "ConstOperand.h"
#include "IdentifierNode.h"
#include "LiteralNode.h"
#include "LocalOperand.h"
#include "MethodCallNode.h"
#include "NewArrayNode.h"
#include "SelectNode.h"

namespace kavo::test {
namespace {

using TT = std::vector<std::string>;

// Builds small trees by hand, generates their code into a test class, and checks the result from
// outside the compiler. A test that writes a class declares its methods, brackets each body
// between begin and end, emits through the trees and through raw opcodes, and then gives the
// written class to JdkCheck, which lists the instructions and runs main. Those tests skip without
// a JDK. No checking pass runs, so trees get their types and symbols here. The generator state and
// the compiler options are shared by all tests, which is why they are set up and reset around each
// one.
class ExprGenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        CodeGenHarness::setUp();
        CompilerContext::instance().options.excludeName = nullptr;
    }
    void TearDown() override {
        // Repeated here because a failed assertion or an exception can leave a test before its own
        // reset, and a name left behind would drop calls in later tests.
        CompilerContext::instance().options.excludeName = nullptr;
        CodeGenHarness::tearDown();
    }

    static Type* t(const char* key) { return CodeGenHarness::type(key); }

    static TreeNode* intLit(int32_t v) {
        auto* l = new LiteralNode(0, TreeTags::kIntLiteral, IntConstantType::of(TypeTags::kInt, v));
        // The type of a literal is its constant type, so a conversion can work on the value
        // itself: the int 1 in a long array is loaded as lconst_1, with no i2l after it.
        l->type = l->value;
        return l;
    }
    static TreeNode* longLit(int64_t v) {
        auto* l =
            new LiteralNode(0, TreeTags::kLongLiteral, LongConstantType::of(TypeTags::kLong, v));
        l->type = l->value;
        return l;
    }
    // An identifier of a local variable, typed as the variable.
    static TreeNode* local(VariableSymbol* v) { return new IdentifierNode(0, v->name, v); }
    // Does the checker's part by setting the type that code generation reads, and answers the tree
    // so that calls can be nested.
    static TreeNode* typed(TreeNode* tree, Type* type) {
        tree->type = type;
        return tree;
    }

    // The java launcher needs exactly this shape, public static void with a String[] parameter, or
    // the written class could not be run.
    static MethodSymbol* declareMain(TestClass& c) {
        return c.declare("main", {t("String[]")}, t("void"),
                         SymbolFlags::kPublic | SymbolFlags::kStatic);
    }

    // The instructions of main without the printing around the values.
    static TT valueInstructions(JdkCheck& jdk, const std::string& method) {
        TT out;
        for (const std::string& i : jdk.instructions(method)) {
            // Searching backwards from position 0 is a prefix test, so println is dropped for
            // every parameter type. The return is compared whole, which keeps instructions such as
            // lreturn in the list.
            if (i.rfind("getstatic // Field java/lang/System.out", 0) == 0 ||
                i.rfind("invokevirtual // Method java/io/PrintStream.println", 0) == 0 ||
                i == "return")
                continue;
            out.push_back(i);
        }
        return out;
    }
};

TEST_F(ExprGenTest, NewArrayChoosesTheInstructionByElementAndDimensions) {
    if (!JdkCheck::available()) GTEST_SKIP() << "no JDK";
    Printing& pr = Printing::get();
    TestClass c("NewArrays");
    MethodSymbol* main = declareMain(c);
    c.begin(main);
    // (new int[3][]).length, (new int[3][4])[0].length, (new String[2]).length,
    // (new int[5]).length, (new boolean[1][2][3])[0][0].length, (new int[2][2][])[0].length
    struct Case {
        Type* type;
        // Holds only the sizes that are written out. It may be shorter than the dimensions of the
        // type: {3} with int[][] stands for new int[3][].
        std::vector<int> dims;
        int depth;  // how many [0] before .length
    };
    Type* int3 = ArrayType::of(t("int[][]"));
    Type* bool3 = ArrayType::of(ArrayType::of(ArrayType::of(t("boolean"))));
    const Case cases[] = {{t("int[][]"), {3}, 0},  {t("int[][]"), {3, 4}, 1},
                          {t("String[]"), {2}, 0}, {t("int[]"), {5}, 0},
                          {bool3, {1, 2, 3}, 2},   {int3, {2, 2}, 1}};
    for (const Case& k : cases) {
        pr.println(TypeTags::kInt, [&] {
            std::vector<TreeNode*> dims;
            for (int d : k.dims) dims.push_back(intLit(d));
            TreeNode* tree = typed(new NewArrayNode(0, nullptr, dims), k.type);
            tree->genLoad(nullptr);
            // Each round replaces the array on the stack by its element 0, so arraylength then
            // answers the next dimension: for new int[3][4] with depth 1 it gives 4, not 3.
            for (int i = 0; i < k.depth; ++i) {
                ConstOperand::emitInt(0);
                CodeGenState::emitOp(50);  // aaload
            }
            CodeGenState::emitOp(190);  // arraylength
        });
    }
    // Opcode 177 is return. The body needs it, as the verifier rejects code that can run off its
    // end.
    CodeGenState::emitOp(177);
    TestClass::end();

    JdkCheck jdk("NewArrays", c.write());
    // One written size gives newarray for a primitive element and anewarray for a reference, which
    // names the element class: "[I" for int[3][]. Two or more sizes give multianewarray, which
    // names the whole array class and counts only the written sizes: int[2][2][] has count 2 with
    // "[[[I".
    const TT expected = {"iconst_3",
                         "anewarray // class \"[I\"",
                         "arraylength",
                         "iconst_3",
                         "iconst_4",
                         "multianewarray 2 // class \"[[I\"",
                         "iconst_0",
                         "aaload",
                         "arraylength",
                         "iconst_2",
                         "anewarray // class java/lang/String",
                         "arraylength",
                         "iconst_5",
                         "newarray int",
                         "arraylength",
                         "iconst_1",
                         "iconst_2",
                         "iconst_3",
                         "multianewarray 3 // class \"[[[Z\"",
                         "iconst_0",
                         "aaload",
                         "iconst_0",
                         "aaload",
                         "arraylength",
                         "iconst_2",
                         "iconst_2",
                         "multianewarray 2 // class \"[[[I\"",
                         "iconst_0",
                         "aaload",
                         "arraylength"};
    EXPECT_EQ(valueInstructions(jdk, "main"), expected) << jdk.javap();
    std::string output;
    EXPECT_EQ(jdk.runJava(output), 0) << output << jdk.javap();
    // The lengths in the order of the cases, with the indexing applied: boolean[1][2][3] after two
    // [0] gives 3, int[2][2][] after one gives 2.
    EXPECT_EQ(output, "3\n4\n2\n5\n3\n2\n");
}

TEST_F(ExprGenTest, ArrayCodesOfEveryElementKind) {
    // The codes 4 to 11 are the operands the JVM defines for newarray. Objects and arrays have no
    // such operand and must answer 0 and 1, outside that range.
    const struct {
        const char* type;
        int code;
    } cases[] = {{"Object", 0}, {"int[]", 1}, {"boolean", 4}, {"char", 5}, {"float", 6},
                 {"double", 7}, {"byte", 8},  {"short", 9},   {"int", 10}, {"long", 11}};
    for (const auto& k : cases) EXPECT_EQ(NewArrayNode::arrayCode(t(k.type)), k.code) << k.type;
    try {
        // There is no array of void, so this must end in a CompilerFault, whose text is compared
        // whole.
        NewArrayNode::arrayCode(t("void"));
        FAIL() << "no fault";
    } catch (const CompilerFault& f) {
        EXPECT_STREQ(f.what(), "tcode 12");
    }
}

TEST_F(ExprGenTest, InitialisersConvertEachElementAndIndexingLoadsIt) {
    if (!JdkCheck::available()) GTEST_SKIP() << "no JDK";
    Printing& pr = Printing::get();
    TestClass c("Inits");
    MethodSymbol* main = declareMain(c);
    c.begin(main);
    VariableSymbol* longs = c.local("longs", t("long[]"));
    VariableSymbol* grid = c.local("grid", t("int[][]"));
    // long[] longs = {1, 2L};
    typed(new ArrayInitNode(0, {intLit(1), longLit(2)}, nullptr), t("long[]"))->genLoad(nullptr);
    // genLoad leaves the new array on the stack and the store takes it off, so the stack is empty
    // again before the next statement.
    GenOperand::makeLocalOperand(nullptr, longs->varNumber)->store(t("long[]"));
    // int[][] grid = {{7}, {}};
    TreeNode* row0 = typed(new ArrayInitNode(0, {intLit(7)}, nullptr), t("int[]"));
    // An empty initialiser must still create an array, of length 0; the last print below reads
    // that length.
    TreeNode* row1 = typed(new ArrayInitNode(0, {}, nullptr), t("int[]"));
    typed(new ArrayInitNode(0, {row0, row1}, nullptr), t("int[][]"))->genLoad(nullptr);
    GenOperand::makeLocalOperand(nullptr, grid->varNumber)->store(t("int[][]"));
    // longs[0] + longs[1] as a long; grid[0][0]; grid[1].length
    pr.println(TypeTags::kLong, [&] {
        typed(new ArrayIndexNode(0, local(longs), intLit(0)), t("long"))->genLoad(nullptr);
        typed(new ArrayIndexNode(0, local(longs), intLit(1)), t("long"))->genLoad(nullptr);
        CodeGenState::emitOp(97);  // ladd
    });
    pr.println(TypeTags::kInt, [&] {
        // The inner index has type int[] and loads a row, the outer one has type int and loads the
        // number. The types set here decide which load instruction is emitted.
        TreeNode* row = typed(new ArrayIndexNode(0, local(grid), intLit(0)), t("int[]"));
        typed(new ArrayIndexNode(0, row, intLit(0)), t("int"))->genLoad(nullptr);
    });
    pr.println(TypeTags::kInt, [&] {
        typed(new ArrayIndexNode(0, local(grid), intLit(1)), t("int[]"))->genLoad(nullptr);
        CodeGenState::emitOp(190);
    });
    CodeGenState::emitOp(177);
    TestClass::end();

    JdkCheck jdk("Inits", c.write());
    const TT instructions = valueInstructions(jdk, "main");
    // Covers the first initialiser only, through its store in slot 1 (slot 0 holds the parameter
    // of main). The rest is checked by the output. The list must have at least 11 entries for this
    // range to be valid.
    const TT head(instructions.begin(), instructions.begin() + 11);
    // The array is duplicated before each element because lastore consumes array, index and value;
    // the last reference is left for astore_1.
    const TT expectedHead = {"iconst_2",          "newarray long", "dup",     "iconst_0",
                             "lconst_1",          "lastore",       "dup",     "iconst_1",
                             "ldc2_w // long 2l", "lastore",       "astore_1"};
    EXPECT_EQ(head, expectedHead) << jdk.javap();
    std::string output;
    EXPECT_EQ(jdk.runJava(output), 0) << output << jdk.javap();
    // 1 + 2 gives 3, grid[0][0] is 7, and the empty row has length 0.
    EXPECT_EQ(output, "3\n7\n0\n");
}

TEST_F(ExprGenTest, CallsConvertArgumentsAndExcludeDropsVoidCalls) {
    if (!JdkCheck::available()) GTEST_SKIP() << "no JDK";
    Printing& pr = Printing::get();
    TestClass c("Calls2");
    MethodSymbol* twice =
        c.declare("twice", {t("long"), t("double")}, t("long"), SymbolFlags::kStatic);
    MethodSymbol* shout = c.declare("shout", {t("int")}, t("void"), SymbolFlags::kStatic);
    MethodSymbol* main = declareMain(c);

    // static long twice(long a, double b) { return a * 2 + (long) b; }
    auto params = c.begin(twice);
    // Slots come from varNumber, not from the parameter's index: the long a fills slots 0 and 1,
    // so b sits in slot 2.
    GenOperand::makeLocalOperand(nullptr, params[0]->varNumber)->load(t("long"));
    ConstOperand::emitInt(2);
    // lmul needs two longs, so the int 2 is widened first.
    CodeGenState::emitOp(133);  // i2l
    CodeGenState::emitOp(105);  // lmul
    GenOperand::makeLocalOperand(nullptr, params[1]->varNumber)->load(t("double"));
    CodeGenState::emitOp(143);  // d2l
    CodeGenState::emitOp(97);   // ladd
    CodeGenState::emitOp(173);  // lreturn
    TestClass::end();
    // static void shout(int n) { System.out.println(n); }
    params = c.begin(shout);
    pr.println(TypeTags::kInt, [&] {
        GenOperand::makeLocalOperand(nullptr, params[0]->varNumber)->load(t("int"));
    });
    CodeGenState::emitOp(177);
    TestClass::end();

    // Builds the tree of a call to an already known method. The result type is taken from the
    // method, since no checker fills it in.
    auto call = [&](MethodSymbol* m, std::vector<TreeNode*> args) {
        return new MethodCallNode(0, new IdentifierNode(0, m->name, m), std::move(args),
                                  m->type->resultType());
    };
    c.begin(main);
    // twice(20, 1) prints 41: the int 20 becomes a long, the int 1 a double.
    pr.println(TypeTags::kLong, [&] { call(twice, {intLit(20), intLit(1)})->genLoad(nullptr); });
    // A call used as a statement goes through gen and drop, not genLoad: a void method leaves no
    // value to load.
    call(shout, {intLit(5)})->gen(nullptr)->drop(t("void"));
    // With the class excluded, the void call vanishes with its arguments; the other stays.
    CompilerContext::instance().options.excludeName = c.symbol->fullName();
    // The argument is itself a call that returns a value, but it disappears with the call around
    // it, so the expected list has only two calls of twice.
    call(shout, {call(twice, {intLit(1), intLit(1)})})->gen(nullptr)->drop(t("void"));
    pr.println(TypeTags::kLong, [&] { call(twice, {longLit(3), intLit(0)})->genLoad(nullptr); });
    CompilerContext::instance().options.excludeName = nullptr;
    CodeGenState::emitOp(177);
    TestClass::end();

    JdkCheck jdk("Calls2", c.write());
    // No conversion instruction appears: the constants are converted while compiling, the int 20
    // to the long 20 and the int 1 to dconst_1.
    const TT expected = {"ldc2_w // long 20l",
                         "dconst_1",
                         "invokestatic // Method twice:(JD)J",
                         "iconst_5",
                         "invokestatic // Method shout:(I)V",
                         "ldc2_w // long 3l",
                         "dconst_0",
                         "invokestatic // Method twice:(JD)J"};
    EXPECT_EQ(valueInstructions(jdk, "main"), expected) << jdk.javap();
    std::string output;
    EXPECT_EQ(jdk.runJava(output), 0) << output << jdk.javap();
    // 20 * 2 + 1 gives 41, shout prints 5, and 3 * 2 + 0 gives 6. An excluded call that was still
    // made would print one more line.
    EXPECT_EQ(output, "41\n5\n6\n");
}

}  // namespace
}  // namespace kavo::test
