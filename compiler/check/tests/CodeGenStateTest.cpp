// CodeGenStateTest: stack model, jumps (with the wide retry), locals, definite-assignment
// diagnostics, line numbers and live ranges, checked with javap and the JVM's verifier.
#include <gtest/gtest.h>

#include "CodeGenTestHarness.h"
#include "CompilerFault.h"
#include "CondOperand.h"
#include "ConstOperand.h"
#include "LocalOperand.h"
#include "TreeNode.h"

namespace kavo::test {
namespace {

using TT = std::vector<std::string>;

// Drives the code generator by hand, without source text: tests push raw JVM opcodes, operands and
// jumps through CodeGenState, then inspect the buffer it filled or the diagnostics it reported.
// The generator's state is static, so a test must make a TestClass (which installs a fresh pool)
// and begin a method before emitting, and the operands are released when the method ends. The
// tests for far jumps and live ranges go further and write a class file, list it with javap and
// run it, and are skipped when no JDK is found. Opcodes appear as their decimal JVM numbers, for
// example 167 for goto and 177 for return.
class CodeGenStateTest : public ::testing::Test {
  protected:
    // The option is global to the process, so it is cleared on both sides of a test. Setting it
    // before a method is begun lets the live range test turn it on without changing what other
    // tests emit.
    void SetUp() override {
        CodeGenHarness::setUp();
        CompilerContext::instance().options.debugInfo = false;
    }
    // Operands are released here as well as in TestClass::end, because several tests, such as the
    // ones expecting faults, never reach end. The port is put back last, once nothing of the test
    // is left to generate.
    void TearDown() override {
        CompilerContext::instance().options.debugInfo = false;
        GenOperand::releaseAll();
        CodeGenHarness::tearDown();
    }

    static Type* t(const char* key) { return CodeGenHarness::type(key); }
    static TreeNode* at(int line) { return new TreeNode(line << 10, TreeTags::kError); }
    static int pos(int line) { return line << 10; }

    // The java launcher looks for exactly this signature, public static void main(String[]), so
    // runJava depends on the flags and types given here.
    static MethodSymbol* declareMain(TestClass& c) {
        return c.declare("main", {t("String[]")}, t("void"),
                         SymbolFlags::kPublic | SymbolFlags::kStatic);
    }

    // main prints the results of calling `m` with each int argument.
    static void emitMainCalling(TestClass& c, MethodSymbol* m, std::vector<int> args,
                                int printTag) {
        // This makes main the current method, so the code of `m` must be finished first. `m` must
        // also be static and return the type that `printTag` selects, since nothing is pushed as
        // its receiver and its result goes straight to println.
        c.begin(declareMain(c));
        for (int a : args) {
            Printing::get().println(printTag, [&] {
                // The JVM passes booleans as ints, so the same call also serves a boolean
                // parameter, with 1 for true and 0 for false.
                ConstOperand::emitInt(a);
                GenOperand::makeMemberOperand(nullptr, m)->invoke();
            });
        }
        CodeGenState::emitOp(177);
        TestClass::end();
    }
};

TEST_F(CodeGenStateTest, StackEffectsFollowTheJvmWithBlockEnds) {
    // Effects count words, so lastore (80) is -4: a two-word long, an index and an array. Returns
    // and athrow are lowered by a further 1000 to mark the end of a block: ireturn is -1001, for
    // one word popped. The value -999 stands at opcodes whose effect depends on their operand,
    // such as getstatic, whose field may be one or two words wide.
    const std::pair<int, int> cases[] = {
        {3, 1},       {9, 2},      {47, 0},      {80, -4},     {92, 2},      {94, 2},
        {148, -3},    {121, -1},   {133, 1},     {142, -1},    {152, -3},    {159, -2},
        {168, 0},     {201, 0},    {172, -1001}, {173, -1002}, {175, -1002}, {177, -1000},
        {191, -1001}, {178, -999}, {185, -999},  {197, -999},  {186, 0},     {196, 0},
        {200, 0},     {202, 0},    {187, 1},     {194, -1},    {170, -1},    {132, 0}};
    for (auto [op, effect] : cases) EXPECT_EQ(CodeGenState::stackEffect[op], effect) << op;
}

TEST_F(CodeGenStateTest, NegatedBranchesPairUp) {
    // The parity differs between groups: ifeq (153) is odd and pairs upwards, while ifnull (198)
    // is even and does so too, so one bit flip cannot serve both. Wide jumps depend on this table,
    // because there a conditional is replaced by its negation over a goto_w.
    const std::pair<int, int> pairs[] = {{153, 154}, {155, 156}, {157, 158}, {159, 160}, {161, 162},
                                         {163, 164}, {165, 166}, {198, 199}, {167, 168}};
    for (auto [a, b] : pairs) {
        // Checking both directions shows that negating twice gives the first opcode back.
        EXPECT_EQ(CodeGenState::negateBranch(a), b);
        EXPECT_EQ(CodeGenState::negateBranch(b), a);
    }
}

TEST_F(CodeGenStateTest, TypeHelpers) {
    // Arrays and null share code 4 with objects, and byte shares 5 with boolean. The codes from 5
    // up belong to types the JVM computes with as ints, which is why truncTypecodeOf turns short
    // into 0.
    const std::pair<const char*, int> codes[] = {
        {"int", 0},  {"long", 1}, {"float", 2},   {"double", 3}, {"Object", 4}, {"int[]", 4},
        {"null", 4}, {"byte", 5}, {"boolean", 5}, {"char", 6},   {"short", 7}};
    for (auto [name, tc] : codes) EXPECT_EQ(CodeGenState::typecode(t(name)), tc) << name;
    EXPECT_EQ(CodeGenState::truncTypecodeOf(t("short")), 0);
    // Widths are in stack words: 2 for long, 1 for int, 2 for double and 1 for the reference make
    // 6.
    EXPECT_EQ(CodeGenState::totalWidth({t("long"), t("int"), t("double"), t("Object")}), 6);
    EXPECT_EQ(CodeGenState::width(t("void")), 0);
    // The results are opcodes: 14 is dconst_0, and 12 on the next line is fconst_1. References
    // have no numeric zero, so code 4 faults below.
    EXPECT_EQ(CodeGenState::zero(3), 14);
    EXPECT_EQ(CodeGenState::one(2), 12);
    EXPECT_THROW(CodeGenState::typecode(t("void")), CompilerFault);
    EXPECT_THROW(CodeGenState::zero(4), CompilerFault);
}

TEST_F(CodeGenStateTest, InternalFaultsOnBrokenInvariants) {
    TestClass c("Faults");
    MethodSymbol* m = c.declare("m", {}, t("void"), SymbolFlags::kStatic);
    // Each entry breaks one rule of the generator and must throw rather than emit bad code. Among
    // them, a byte operand must fit in eight bits, a statement must start with an empty stack, and
    // code that is already reachable at depth 0 cannot be entered at depth 1.
    const std::function<void()> faults[] = {
        [] { CodeGenState::emit1(256); },
        [] { CodeGenState::emitOp(87); },  // pop of an empty stack
        [] {
            CodeGenState::emitOp(3);
            CodeGenState::beginStatement(pos(2));
        },
        [] {
            CodeGenState::emitOp(3);
            CodeGenState::emitOp(177);  // return with a word left
        },
        [] { CodeGenState::enterReachable(1); },
        [] {
            // The opcode works out to 167, a goto taken at depth 0. It ends the reachable code, so
            // the next line has to revive it before a second goto can be taken at depth 1. One
            // target cannot have two depths, so merging the two chains faults.
            JumpChain* a = CodeGenState::branch(153 - 153 + 167);
            CodeGenState::enterReachable(0);
            CodeGenState::emitOp(3);
            JumpChain* b = CodeGenState::branch(167);
            CodeGenState::mergeChains(a, b);
        },
        [] {
            // The first backward jump is legal because ifeq pops the only word and arrives at
            // depth 0, just as `start` was left. The chain made by hand afterwards claims depth 1
            // for the same target and must be refused.
            const int start = CodeGenState::curPc();
            CodeGenState::emitOp(3);
            CodeGenState::resolve(CodeGenState::branch(153), start);  // ok, depth 0
            CodeGenState::emitOp(3);
            CodeGenState::resolve(CodeGenState::makeChain(nullptr, 0, 1, BitVector(), BitVector()),
                                  start);  // backward with a word on the stack
        },
        [] { CodeGenState::emitMinusOne(2); },
        [] { GenOperand::noneOperand()->invoke(); },
        [] { GenOperand::thisOperand()->store(t("Object")); },
        [] { GenOperand::makeLocalOperand(nullptr, 0)->coerceRef(t("int"), t("Object")); },
    };
    int i = 0;
    for (const auto& f : faults) {
        // Beginning the method again discards the half-built code and stack depth that the
        // previous fault left behind, so the cases do not affect one another.
        c.begin(m);
        EXPECT_THROW(f(), CompilerFault) << "case " << i;
        ++i;
    }
}

TEST_F(CodeGenStateTest, GotoToTheNextInstructionAtTheEndIsDropped) {
    TestClass c("Gotos");
    MethodSymbol* m = c.declare("m", {}, t("void"), SymbolFlags::kStatic);
    c.begin(m);
    CodeGenState::emitOp(0);
    // The goto occupies pcs 1 to 3 and its target is pc 4, directly after it. Taking it out leaves
    // just the nop, and execution simply falls through, so the code must be reachable again
    // afterwards.
    CodeGenState::resolve(CodeGenState::branch(167));
    EXPECT_EQ(CodeGenState::code->codeLength, 1);
    EXPECT_TRUE(CodeGenState::alive);

    // Kept when that pc was taken as a jump target.
    c.begin(m);
    CodeGenState::emitOp(0);
    JumpChain* g = CodeGenState::branch(167);
    // The returned pc is not needed. Asking for it records pc 4 as a possible target, and removing
    // the goto would then move code that something may already refer to.
    CodeGenState::curPc();
    CodeGenState::resolve(g);
    EXPECT_EQ(CodeGenState::code->codeLength, 4);
    // The opcode stays at pc 1 and offsets count from there, so target 4 gives the offset 3 stored
    // in the two bytes that follow.
    EXPECT_EQ(CodeGenState::get1(1), 167);
    EXPECT_EQ(CodeGenState::get1(3), 3);  // offset 3, low byte

    // A conditional is never dropped.
    c.begin(m);
    CodeGenState::emitOp(3);
    // Even with a target right behind it, ifeq pops its operand. Dropping the jump would leave the
    // pushed zero on the stack.
    CodeGenState::resolve(CodeGenState::branch(153));
    EXPECT_EQ(CodeGenState::code->codeLength, 4);
}

TEST_F(CodeGenStateTest, SwitchTableHelpers) {
    TestClass c("Tables");
    c.begin(c.declare("m", {}, t("void"), SymbolFlags::kStatic));
    CodeGenState::emitOp(3);
    CodeGenState::emitOp(170);
    // A tableswitch needs its operands on a multiple of four. The two opcodes end at pc 2, so two
    // padding bytes bring the length to 4.
    CodeGenState::align(4);
    EXPECT_EQ(CodeGenState::code->codeLength, 4);
    CodeGenState::emit4(-1);
    CodeGenState::put4(4, 0x12345678);
    EXPECT_EQ(CodeGenState::get4(4), 0x12345678);
    // Values are stored high byte first, so writing two bytes at 4 replaces the upper half, 0x1234
    // with 0xFFFE, and keeps the lower half 0x5678.
    CodeGenState::put2(4, -2);
    EXPECT_EQ(CodeGenState::get4(4), static_cast<int32_t>(0xFFFE5678));
}

// A method whose jumps span more than 32767 bytes is generated again with goto_w and negated
// branches; both results are checked by javap and the second also runs.
TEST_F(CodeGenStateTest, FarJumpsRegenerateWide) {
    if (!JdkCheck::available()) GTEST_SKIP() << "no JDK";
    TestClass c("Far");
    MethodSymbol* far = c.declare("far", {t("int")}, t("int"), SymbolFlags::kStatic);
    // Generates the whole method in one pass and answers whether its buffer is marked wide. After
    // a narrow pass, true means that a jump did not fit and the method has to be generated again
    // with `wide` set.
    auto gen = [&](bool wide) {
        auto params = c.begin(far, wide);
        VariableSymbol* r = c.local("r", t("int"));
        auto filler = [] {
            // The pair iconst_0 and pop leaves the depth unchanged and can be filtered out of the
            // listing later. The code around it therefore avoids the constant 0.
            for (int i = 0; i < 16400; ++i) {  // 32800 bytes
                CodeGenState::emitOp(3);
                CodeGenState::emitOp(87);
            }
        };
        // if (x == 0) { filler; r = 1; } else { r = 2; } do r += 1 while (r < 3); return r
        CodeGenState::beginStatement(pos(3));
        GenOperand::makeLocalOperand(nullptr, params[0]->varNumber)->load(t("int"));
        // Jumping when the condition is false emits the negation, ifne. In the narrow pass it sits
        // at pc 1 and its target at 32809, a distance of 32808 that a signed 16-bit offset cannot
        // hold.
        JumpChain* elsePart = GenOperand::makeCondOperand(153)->jumpFalse();
        filler();
        ConstOperand::emitInt(1);
        GenOperand::makeLocalOperand(nullptr, r->varNumber)->store(t("int"));
        JumpChain* end = CodeGenState::branch(167);
        CodeGenState::resolve(elsePart);
        ConstOperand::emitInt(2);
        GenOperand::makeLocalOperand(nullptr, r->varNumber)->store(t("int"));
        CodeGenState::resolve(end);
        CodeGenState::beginStatement(pos(4));
        // Taking the pc before the increment fixes the loop's head as a backward target, which the
        // conditional jump below is resolved to.
        const int loop = CodeGenState::curPc();
        GenOperand::makeLocalOperand(nullptr, r->varNumber)->increment(1);
        GenOperand::makeLocalOperand(nullptr, r->varNumber)->load(t("int"));
        ConstOperand::emitInt(3);
        CodeGenState::resolve(GenOperand::makeCondOperand(161)->jumpTrue(), loop);
        CodeGenState::beginStatement(pos(5));
        GenOperand::makeLocalOperand(nullptr, r->varNumber)->load(t("int"));
        CodeGenState::emitOp(172);
        TestClass::end();
        return CodeGenState::code->wide;
    };
    EXPECT_TRUE(gen(false));
    const bool savedSilent = Diagnostics::silent;
    // The second pass walks the same statements again, so anything it reported would be a
    // duplicate of the first pass.
    Diagnostics::silent = true;
    EXPECT_TRUE(gen(true));
    Diagnostics::silent = savedSilent;
    // Both arms run and end at 3. An argument of 0 sets r to 1 and goes round the loop twice,
    // while 5 sets it to 2 and leaves after one round.
    emitMainCalling(c, far, {0, 5}, TypeTags::kInt);
    JdkCheck jdk("Far", c.write());
    TT jumps;
    // Leaves out the 32800 filler bytes so that the comparison covers just the real instructions.
    for (const std::string& i : jdk.instructions("far"))
        if (i != "iconst_0" && i != "pop") jumps.push_back(i);
    // Every jump is wide once one is: conditionals become the negated branch over a goto_w.
    const TT expected = {"iload_0",      "ifeq 9",          "goto_w 32816", "iconst_1", "istore_1",
                         "goto_w 32818", "iconst_2",        "istore_1",     "iinc 1 1", "iload_1",
                         "iconst_3",     "if_icmpge 32831", "goto_w 32818", "iload_1",  "ireturn"};
    // The targets can be checked by adding sizes: ifeq at 1 skips the five-byte goto_w at 4 and
    // lands on 9, and the filler then runs up to 32809.
    EXPECT_EQ(jumps, expected);
    std::string output;
    EXPECT_EQ(jdk.runJava(output), 0) << output;
    EXPECT_EQ(output, "3\n3\n");
}

// Each stretch of unreachable code warns once, at its first statement, and emits nothing.
TEST_F(CodeGenStateTest, UnreachableStretchWarnsOnceAndEmitsNothing) {
    RecordingReporter rec;
    TestClass c("Dead");
    c.begin(c.declare("m", {}, t("void"), SymbolFlags::kStatic));
    CodeGenState::beginStatement(pos(2));
    CodeGenState::emitOp(177);
    CodeGenState::beginStatement(pos(3));
    ConstOperand::emitInt(1);
    // In reachable code this pop would fault, since the dead constant before it pushed nothing.
    // Unreachable code must skip the stack accounting as well as the bytes.
    CodeGenState::emitOp(87);
    CodeGenState::beginStatement(pos(4));
    EXPECT_EQ(CodeGenState::code->codeLength, 1);
    // Reachable again (a jump target), then dead again after another return.
    CodeGenState::enterReachable(0);
    CodeGenState::beginStatement(pos(5));
    CodeGenState::emitOp(177);
    CodeGenState::beginStatement(pos(6));
    CodeGenState::beginStatement(pos(7));
    EXPECT_EQ(CodeGenState::code->codeLength, 2);
    EXPECT_EQ(rec.reports,
              (TT{"550@3: statement not reachable", "550@6: statement not reachable"}));
}

TEST_F(CodeGenStateTest, DefiniteAssignmentDiagnostics) {
    // The body runs inside a freshly begun static method without parameters, and `reports` lists
    // the exact diagnostics in order. An empty list means that the body must be accepted silently.
    struct Case {
        const char* name;
        std::function<void(TestClass&)> body;
        TT reports;
    };
    const Case cases[] = {
        {"read before assignment, reported once",
         [](TestClass& c) {
             VariableSymbol* x = c.local("x", t("int"));
             GenOperand::makeLocalOperand(at(7), x->varNumber)->load(t("int"));
             GenOperand::makeLocalOperand(at(8), x->varNumber)->load(t("int"));
         },
         {"553@7: variable x might not have been initialized"}},
        {"assigned on one path only",
         [](TestClass& c) {
             VariableSymbol* x = c.local("x", t("int"));
             ConstOperand::emitInt(0);
             JumpChain* skip = GenOperand::makeCondOperand(153)->jumpFalse();
             ConstOperand::emitInt(1);
             GenOperand::makeLocalOperand(at(3), x->varNumber)->store(t("int"));
             // The jump carries the assignments known when it was taken, before x was stored.
             // Joining keeps what holds on both ways in, so x is no longer assigned here.
             CodeGenState::resolve(skip);
             GenOperand::makeLocalOperand(at(4), x->varNumber)->load(t("int"));
         },
         {"553@4: variable x might not have been initialized"}},
        {"assigned on both paths",
         [](TestClass& c) {
             VariableSymbol* x = c.local("x", t("int"));
             ConstOperand::emitInt(0);
             JumpChain* other = GenOperand::makeCondOperand(153)->jumpFalse();
             ConstOperand::emitInt(1);
             GenOperand::makeLocalOperand(at(3), x->varNumber)->store(t("int"));
             JumpChain* end = CodeGenState::branch(167);
             // After the goto, the code is reachable just through `other`, so this arm starts
             // without the first arm's assignment and must store x itself. At `end` both ways in
             // have assigned it.
             CodeGenState::resolve(other);
             ConstOperand::emitInt(2);
             GenOperand::makeLocalOperand(at(4), x->varNumber)->store(t("int"));
             CodeGenState::resolve(end);
             GenOperand::makeLocalOperand(at(5), x->varNumber)->load(t("int"));
         },
         {}},
        {"read in unreachable code",
         [](TestClass& c) {
             VariableSymbol* x = c.local("x", t("int"));
             CodeGenState::emitOp(177);
             // Nothing can reach this read, so it must not be reported, although x was never
             // stored.
             GenOperand::makeLocalOperand(at(3), x->varNumber)->load(t("int"));
         },
         {}},
        {"final assigned twice",
         [](TestClass& c) {
             VariableSymbol* y = c.local("y", t("int"), SymbolFlags::kFinal);
             for (int line : {3, 4, 5}) {
                 ConstOperand::emitInt(1);
                 GenOperand::makeLocalOperand(at(line), y->varNumber)->store(t("int"));
             }
         },
         {"554@4: final variable y might already have been assigned to",
          "554@5: final variable y might already have been assigned to"}},
        {"final declared outside the loop that assigns it",
         [](TestClass& c) {
             VariableSymbol* y = c.local("y", t("int"), SymbolFlags::kFinal);
             // A loop body may run again, so a final variable declared before it can no longer be
             // taken as unassigned inside. z is declared within the body and is new in each round,
             // so its single store is accepted.
             BitVector* saved = CodeGenState::enterLoop();
             VariableSymbol* z = c.local("z", t("int"), SymbolFlags::kFinal);
             ConstOperand::emitInt(1);
             GenOperand::makeLocalOperand(at(6), z->varNumber)->store(t("int"));
             ConstOperand::emitInt(1);
             GenOperand::makeLocalOperand(at(7), y->varNumber)->store(t("int"));
             CodeGenState::leaveLoop(saved);
         },
         {"554@7: final variable y might already have been assigned to"}},
        {"final increment",
         [](TestClass& c) {
             VariableSymbol* y = c.local("y", t("int"), SymbolFlags::kFinal);
             ConstOperand::emitInt(1);
             GenOperand::makeLocalOperand(at(2), y->varNumber)->store(t("int"));
             // An increment is also an assignment, so it breaks the rule for finals just as a
             // second store does.
             GenOperand::makeLocalOperand(at(3), y->varNumber)->increment(1);
         },
         {"554@3: final variable y might already have been assigned to"}},
    };
    for (const Case& k : cases) {
        RecordingReporter rec;
        TestClass c("Assign");
        c.begin(c.declare("m", {}, t("void"), SymbolFlags::kStatic));
        k.body(c);
        // The reports are all that is compared. The bodies may leave words on the stack and omit
        // the return, because this class is never written or run.
        EXPECT_EQ(rec.reports, k.reports) << k.name;
        TestClass::end();
    }
}

TEST_F(CodeGenStateTest, LocalsGetSlotsAndReuseThemAfterTheirScope) {
    TestClass c("Scopes");
    c.begin(c.declare("m", {t("int")}, t("void"), SymbolFlags::kStatic));
    VariableSymbol* a = c.local("a", t("long"));
    // This is the number that the next local will get, so passing it to endScopes later closes b
    // and d but keeps the parameter and a.
    const int block = CodeGenState::nextLocal();
    VariableSymbol* b = c.local("b", t("double"));
    VariableSymbol* d = c.local("d", t("int"));
    // The parameter holds slot 0. The long a takes slots 1 and 2, the double b takes 3 and 4, and
    // d takes 5, which makes six slots in all.
    EXPECT_EQ(CodeGenState::slotOf(a->varNumber), 1);
    EXPECT_EQ(CodeGenState::slotOf(b->varNumber), 3);
    EXPECT_EQ(CodeGenState::slotOf(d->varNumber), 5);
    EXPECT_EQ(CodeGenState::code->maxLocals, 6);
    CodeGenState::endScopes(block);
    VariableSymbol* e = c.local("e", t("int"));
    EXPECT_EQ(e->varNumber, 4);                        // numbers are never reused
    EXPECT_EQ(CodeGenState::slotOf(e->varNumber), 3);  // slots are
    CodeGenState::endScopes(a->varNumber);             // a two-word variable's slot
    EXPECT_EQ(CodeGenState::slotOf(c.local("f", t("int"))->varNumber), 1);
    // From here on, new locals go above the highest slot the method has used. Without the call g
    // would get slot 2, right after f; with it, g gets 6.
    CodeGenState::reserveLocals();
    EXPECT_EQ(CodeGenState::slotOf(c.local("g", t("int"))->varNumber), 6);
}

TEST_F(CodeGenStateTest, LineEntriesKeepTheLaterStatementAtOnePc) {
    TestClass c("Lines");
    c.begin(c.declare("m", {}, t("void"), SymbolFlags::kStatic));
    CodeGenState::beginStatement(pos(3));
    CodeGenState::beginStatement(pos(4));
    CodeGenState::emitOp(0);
    CodeGenState::beginStatement(pos(9));
    CodeGenState::emitOp(177);
    CodeBuffer* code = CodeGenState::code;
    ASSERT_EQ(code->lineCount, 2);
    EXPECT_EQ(code->linePc[0], 0);
    EXPECT_EQ(code->lineNumber[0], 4);
    EXPECT_EQ(code->linePc[1], 1);
    EXPECT_EQ(code->lineNumber[1], 9);
}

// With -g: a local assigned in both arms of an if has two live ranges; a local never assigned
// has none, even when its range would open at the code's end.
TEST_F(CodeGenStateTest, LiveRangesWithDebugInfo) {
    if (!JdkCheck::available()) GTEST_SKIP() << "no JDK";
    CompilerContext::instance().options.debugInfo = true;
    TestClass c("Ranges");
    MethodSymbol* pick = c.declare("pick", {t("boolean")}, t("int"), SymbolFlags::kStatic);
    auto params = c.begin(pick);
    CodeGenState::beginStatement(pos(2));
    VariableSymbol* v = c.local("v", t("int"));
    // Declared but never stored, so it must not show up among the expected rows.
    c.local("w", t("int"));
    CodeGenState::beginStatement(pos(3));
    GenOperand::makeLocalOperand(nullptr, params[0]->varNumber)->load(t("boolean"));
    // The condition is ifne, so jumping on false emits ifeq, which takes a false argument to the
    // second arm at pc 9.
    JumpChain* elsePart = GenOperand::makeCondOperand(154)->jumpFalse();
    CodeGenState::beginStatement(pos(4));
    ConstOperand::emitInt(1);
    GenOperand::makeLocalOperand(nullptr, v->varNumber)->store(t("int"));
    JumpChain* end = CodeGenState::branch(167);
    CodeGenState::resolve(elsePart);
    CodeGenState::beginStatement(pos(6));
    ConstOperand::emitInt(2);
    GenOperand::makeLocalOperand(nullptr, v->varNumber)->store(t("int"));
    // Both arms have stored v, so it is assigned at the join. Its second range opens after the
    // store at pc 10 and simply continues through the join at 11.
    CodeGenState::resolve(end);
    CodeGenState::beginStatement(pos(7));
    GenOperand::makeLocalOperand(nullptr, v->varNumber)->load(t("int"));
    CodeGenState::emitOp(172);
    TestClass::end();
    emitMainCalling(c, pick, {1, 0}, TypeTags::kInt);

    JdkCheck jdk("Ranges", c.write());
    const std::string listing = jdk.javap();
    const std::string method = listing.substr(listing.find("static int pick(boolean)"));
    std::smatch m;
    // Matches the start, length, slot, name and signature of a table row. The heading has no
    // digits and is passed over, and a match ends before the next newline, so neighbouring rows
    // are both found.
    std::regex row(R"(\n\s+(\d+)\s+(\d+)\s+(\d+)\s+(\w+)\s+(\S+))");
    std::string table = method.substr(method.find("LocalVariableTable"));
    // The listing goes on with main, which has a table of its own whose rows would otherwise be
    // counted here.
    table = table.substr(0, table.find("public static void main"));
    TT rows;
    for (auto it = std::sregex_iterator(table.begin(), table.end(), row);
         it != std::sregex_iterator(); ++it)
        rows.push_back((*it)[1].str() + "+" + (*it)[2].str() + " slot " + (*it)[3].str() + " " +
                       (*it)[4].str() + " " + (*it)[5].str());
    // A range opens once the store is complete: istore_1 at pc 5 gives a start of 6, and the other
    // arm begins at 9, hence "6+3". The parameter covers all 13 bytes.
    const TT expectedRows = {"0+13 slot 0 p0 Z", "6+3 slot 1 v I", "11+2 slot 1 v I"};
    EXPECT_EQ(rows, expectedRows) << method;
    for (const char* line : {"line 3: 0", "line 4: 4", "line 6: 9", "line 7: 11"})
        EXPECT_NE(method.find(line), std::string::npos) << line << "\n" << method;
    std::string output;
    EXPECT_EQ(jdk.runJava(output), 0) << output;
    EXPECT_EQ(output, "1\n2\n");
}

}  // namespace
}  // namespace kavo::test
