// StatementGenTest: code of loops, labelled jumps, switch, try-finally, synchronized and return
// built from statement trees over small test expressions, checked with javap and run under the
// JVM's strict verifier; reachability and definite assignment across the statements' joins.
#include <gtest/gtest.h>

#include <functional>

#include "BreakNode.h"
#include "CodeGenTestHarness.h"
#include "CondOperand.h"
#include "ConstOperand.h"
#include "ContinueNode.h"
#include "DoWhileNode.h"
#include "FinallyCell.h"
#include "ForNode.h"
#include "LabelNode.h"
#include "LocalOperand.h"
#include "MethodDeclNode.h"
#include "ReturnNode.h"
#include "SwitchNode.h"
#include "SynchronizedNode.h"
#include "TryNode.h"
#include "WhileNode.h"

namespace kavo::test {
namespace {

using TT = std::vector<std::string>;

Type* t(const char* key) {
    return CodeGenHarness::type(key);
}
// The line sits above the low 10 bits, which stay zero: pos(4) is 4096, and a report at it is
// expected as "@4".
int pos(int line) {
    return line << 10;
}

// A statement whose code is given by a function, after its line entry.
class CodeStmt : public TreeNode {
  public:
    // This runs when the tree is generated, not when it is built. Helpers such as print() have
    // returned by then, so their lambdas capture by value.
    std::function<void()> code;
    CodeStmt(int line, std::function<void()> code)
        : TreeNode(pos(line), TreeTags::kExprStatement), code(std::move(code)) {}
    GenOperand* gen(CodeGenState*) override {
        CodeGenState::beginStatement(position);
        code();
        return GenOperand::noneOperand();
    }
};

// Statements in order, operands released after each (as a block does).
class Seq : public TreeNode {
  public:
    std::vector<TreeNode*> stats;
    // The base is initialized before the member, so stats[0] is read from the parameter before the
    // vector is moved out of it. An empty list gets position 0.
    explicit Seq(std::vector<TreeNode*> stats)
        : TreeNode(stats.empty() ? 0 : stats[0]->position, TreeTags::kBlock),
          stats(std::move(stats)) {}
    GenOperand* gen(CodeGenState* s) override {
        for (TreeNode* st : stats) {
            st->genDrop(s);
            // An operand made by one statement must not be carried into the next, because this
            // ends its use.
            GenOperand::releaseAll();
        }
        return GenOperand::noneOperand();
    }
};

// An int local as an expression.
class VarExpr : public TreeNode {
  public:
    VariableSymbol* var;
    // The type is copied from the symbol, so the variable must be declared before the tree is
    // built. This also lets the node stand for the Object lock in the synchronized test.
    explicit VarExpr(VariableSymbol* var) : TreeNode(0, TreeTags::kIdent), var(var) {
        type = var->type;
    }
    GenOperand* gen(CodeGenState*) override {
        return GenOperand::makeLocalOperand(this, var->varNumber);
    }
};

// var <op> k as a condition (op one of if_icmpeq .. if_icmple), or a boolean constant.
class CondExpr : public TreeNode {
  public:
    VariableSymbol* var;
    // With a null var, op is not an opcode but the boolean value itself, 0 or 1, and k is unused.
    int op, k;
    CondExpr(int line, VariableSymbol* var, int op, int k)
        : TreeNode(pos(line), TreeTags::kEq), var(var), op(op), k(k) {
        type = t("boolean");
    }
    GenOperand* gen(CodeGenState*) override {
        if (var == nullptr)
            return GenOperand::makeConstOperand(IntConstantType::of(TypeTags::kBoolean, op));
        // The variable goes on the stack first and k second, as the JVM compares the lower value
        // with the upper one: cmp(2, i, kLt, 4) tests i < 4, not 4 < i. The returned operand
        // carries just the opcode; its user, such as IfStmt, asks it for the jumps.
        GenOperand::makeLocalOperand(this, var->varNumber)->load(t("int"));
        ConstOperand::emitInt(k);
        return GenOperand::makeCondOperand(op);
    }
};

// An int constant as an expression.
class IntLit : public TreeNode {
  public:
    IntLit(int line, int v) : TreeNode(pos(line), TreeTags::kIntLiteral) {
        // The value is stored in the constant type, so gen() can build its operand from the type
        // alone.
        type = IntConstantType::of(TypeTags::kInt, v);
    }
    GenOperand* gen(CodeGenState*) override { return GenOperand::makeConstOperand(type); }
};

// JVM opcodes if_icmpeq, if_icmplt and if_icmpgt, passed as the op of a CondExpr.
constexpr int kEq = 159, kLt = 161, kGt = 163;

// if (cond) then
class IfStmt : public TreeNode {
  public:
    TreeNode* cond;
    TreeNode* then;
    IfStmt(TreeNode* cond, TreeNode* then)
        : TreeNode(cond->position, TreeTags::kIf), cond(cond), then(then) {}
    GenOperand* gen(CodeGenState* s) override {
        CodeGenState::beginStatement(position);
        auto* c = static_cast<CondOperand*>(cond->gen(s)->makeCond());
        // The false jumps are kept until the body has been generated, while the true jumps land
        // here at its start. Resolving the false chain after the body makes the following code
        // reachable again even when the body ends in a return: in f below, print(4, 1) still runs
        // for x = 2 after "if (x == 1) return 10".
        JumpChain* f = c->jumpFalse();
        CodeGenState::resolve(c->trueJumps);
        then->genDrop(s);
        CodeGenState::resolve(f);
        return GenOperand::noneOperand();
    }
};

CondExpr* cmp(int line, VariableSymbol* v, int op, int k) {
    return new CondExpr(line, v, op, k);
}
CondExpr* constant(bool v) {
    // The null variable selects the constant form of CondExpr, and v converts to 0 or 1 in the
    // place of the opcode.
    return new CondExpr(0, nullptr, v, 0);
}

void printInt(int value) {
    // The push of the value is passed as a function because the receiver of println must lie below
    // its argument on the stack, so println decides when the push happens.
    Printing::get().println(TypeTags::kInt, [&] { ConstOperand::emitInt(value); });
}
void printVar(VariableSymbol* v) {
    Printing::get().println(TypeTags::kInt, [&] {
        GenOperand::makeLocalOperand(nullptr, v->varNumber)->load(t("int"));
    });
}
// The store also counts as an assignment for definite assignment; the last test of this file
// builds its assigning statements from this function.
void setVar(VariableSymbol* v, int value) {
    ConstOperand::emitInt(value);
    GenOperand::makeLocalOperand(nullptr, v->varNumber)->store(t("int"));
}
void incVar(VariableSymbol* v, int delta) {
    GenOperand::makeLocalOperand(nullptr, v->varNumber)->increment(delta);
}

CodeStmt* print(int line, int value) {
    return new CodeStmt(line, [=] { printInt(value); });
}

// A method declaration tree for the symbol, as the target of returns.
MethodDeclNode* declOf(MethodSymbol* m) {
    // The tree has no body and serves as an identity: a ReturnNode's target points at it, and sym
    // leads from there to the method.
    auto* d =
        new MethodDeclNode(0, TreeTags::kMethodDecl, m->flags, m->name, {}, nullptr, {}, nullptr);
    d->sym = m;
    return d;
}

// The list of statements a jump leaves, outermost first.
FinallyCell* leaving(std::vector<TryNode*> outerToInner) {
    FinallyCell* cells = nullptr;
    // The loop goes from the innermost statement outwards and puts each new cell in front. For
    // {outer, inner} it makes the cell of inner first, then the cell of outer pointing to it, so
    // outer is the head. An empty vector gives null.
    for (auto it = outerToInner.rbegin(); it != outerToInner.rend(); ++it)
        cells = new FinallyCell(*it, cells);
    return cells;
}

class StatementGenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        CodeGenHarness::setUp();
        CompilerContext& context = CompilerContext::instance();
        context.options.debugInfo = false;
        savedThrowable_ = context.throwableType;
        // The class lookup needs the harness, so this follows its setUp(). The old type is saved
        // first because the context is a shared instance that outlives the test.
        context.throwableType = CodeGenHarness::javaClass("java.lang", "Throwable")->type;
    }
    void TearDown() override {
        // Teardown goes in reverse: operands and the context's type are dealt with while the
        // harness is still up.
        GenOperand::releaseAll();
        CompilerContext::instance().throwableType = savedThrowable_;
        CodeGenHarness::tearDown();
    }

    // The signature is the one the java launcher looks for: public static void main(String[]).
    static MethodSymbol* declareMain(TestClass& c) {
        return c.declare("main", {t("String[]")}, t("void"),
                         SymbolFlags::kPublic | SymbolFlags::kStatic);
    }

    // Generates the statement as the body of m, with a return when its end is reachable.
    static void genMethod(TestClass&, TreeNode* body) {
        // The method generated into is the one opened by the latest TestClass::begin(), not one
        // named by the parameters, so begin() must come directly before.
        body->genDrop(nullptr);
        GenOperand::releaseAll();
        // Opcode 177 is the plain return of a void method. A body for an int method must therefore
        // end unreachable, as f, h and k do with their own returns; otherwise the verifier would
        // reject this one.
        if (CodeGenState::alive) {
            CodeGenState::beginStatement(pos(99));
            CodeGenState::emitOp(177);
        }
        TestClass::end();
    }

    // main calls each static method with each argument (none for a method without parameters)
    // and prints int results.
    static void emitMain(TestClass& c,
                         std::vector<std::pair<MethodSymbol*, std::vector<int>>> calls) {
        // Opens a new method, so the methods to be called must have been ended by genMethod
        // before. The class is written out after this, in run().
        c.begin(declareMain(c));
        for (auto& [m, args] : calls) {
            // The init capture m = m is needed because a C++17 lambda cannot capture a structured
            // binding directly.
            auto call = [&, m = m](int a, bool withArg) {
                // An int result is consumed by println, so the invocation runs inside its
                // callback; a void method leaves nothing on the stack and is invoked on its own.
                const bool result = m->type->resultType()->tag != TypeTags::kVoid;
                if (result) {
                    Printing::get().println(TypeTags::kInt, [&] {
                        if (withArg) ConstOperand::emitInt(a);
                        GenOperand::makeMemberOperand(nullptr, m)->invoke();
                    });
                } else {
                    if (withArg) ConstOperand::emitInt(a);
                    GenOperand::makeMemberOperand(nullptr, m)->invoke();
                }
            };
            // An empty list means one call without an argument, not no call, so a method with a
            // parameter needs at least one value here.
            if (args.empty()) {
                call(0, false);
            } else {
                for (int a : args) call(a, true);
            }
        }
        CodeGenState::emitOp(177);
        TestClass::end();
    }

    // Writes the class and runs it. If keep is given, the caller gets the JdkCheck to look at the
    // instructions and must delete it; otherwise it is deleted here.
    static std::string run(const char* name, TestClass& c, JdkCheck** keep = nullptr) {
        auto* jdk = new JdkCheck(name, c.write());
        std::string out;
        // This has to be an EXPECT, since a fatal ASSERT cannot be used in a function that returns
        // a value.
        EXPECT_EQ(jdk->runJava(out), 0) << out;
        if (keep) {
            *keep = jdk;
        } else {
            delete jdk;
        }
        return out;
    }

    Type* savedThrowable_ = nullptr;

    // Matches prefixes, because an instruction's text may go on with a slot or operands, as in
    // istore_1. A short prefix can match more than one mnemonic: "ret" also fits "return".
    static bool has(const TT& insns, const std::string& prefix) {
        for (const std::string& i : insns)
            if (i.rfind(prefix, 0) == 0) return true;
        return false;
    }
};

// outer: for (i = 0; i < 4; i++) { j = 0; while (true) { j++; if (j == 3) continue outer;
//   if (i == 2) break outer; s += j; print(s); } }  print(i); print(s);
// do { s--; } while (s > 0); print(s);
TEST_F(StatementGenTest, LoopsWithLabelledBreakAndContinue) {
    if (!JdkCheck::available()) GTEST_SKIP() << "no JDK";
    TestClass c("Loops");
    MethodSymbol* m = c.declare("loops", {}, t("void"), SymbolFlags::kStatic);
    c.begin(m);
    VariableSymbol* i = c.local("i", t("int"));
    VariableSymbol* j = c.local("j", t("int"));
    VariableSymbol* s = c.local("s", t("int"));
    // The jumps are created before the loop that contains them, and their targets are filled in
    // once loop and label exist.
    auto* brk = new BreakNode(pos(7), nm("outer"));
    auto* cont = new ContinueNode(pos(6), nm("outer"));
    auto* inner = new WhileNode(
        pos(4), constant(true),
        new Seq(
            {new CodeStmt(5, [=] { incVar(j, 1); }), new IfStmt(cmp(6, j, kEq, 3), cont),
             new IfStmt(cmp(7, i, kEq, 2), brk),
             new CodeStmt(8,
                          [=] {
                              GenOperand::makeLocalOperand(nullptr, s->varNumber)->load(t("int"));
                              GenOperand::makeLocalOperand(nullptr, j->varNumber)->load(t("int"));
                              // Opcode 96 is iadd: s and j are both on the stack, and the sum goes
                              // back to s.
                              CodeGenState::emitOp(96);
                              GenOperand::makeLocalOperand(nullptr, s->varNumber)->store(t("int"));
                          }),
             new CodeStmt(9, [=] { printVar(s); })}));
    auto* loop = new ForNode(pos(2), {new CodeStmt(2, [=] { setVar(i, 0); })}, cmp(2, i, kLt, 4),
                             {new CodeStmt(2, [=] { incVar(i, 1); })},
                             new Seq({new CodeStmt(3, [=] { setVar(j, 0); }), inner}));
    auto* label = new LabelNode(pos(2), nm("outer"), loop);
    // No name lookup runs here, so the targets are set by hand. The continue goes to the for loop
    // itself, so that i++ still runs, while the break goes to the label around it and skips the
    // update.
    cont->target = loop;
    brk->target = label;
    auto* doLoop =
        new DoWhileNode(pos(12), new CodeStmt(12, [=] { incVar(s, -1); }), cmp(12, s, kGt, 0));
    genMethod(
        c, new Seq({new CodeStmt(1, [=] { setVar(s, 0); }), label,
                    new CodeStmt(10, [=] { printVar(i); }), new CodeStmt(11, [=] { printVar(s); }),
                    doLoop, new CodeStmt(13, [=] { printVar(s); })}));
    emitMain(c, {{m, {}}});
    // For i = 0, s becomes 1 and then 3 before j reaches 3; for i = 1 it becomes 4 and 6. With i =
    // 2 the break comes before the sum, so i prints as 2 and s as 6, and the do loop counts s down
    // to 0.
    EXPECT_EQ(run("Loops", c), "1\n3\n4\n6\n2\n6\n0\n");
}

// Dense labels use tableswitch (with a default in the middle and fall-through); sparse ones
// without a default use lookupswitch, sorted by value.
TEST_F(StatementGenTest, SwitchChoosesTableOrLookupAndFallsThrough) {
    if (!JdkCheck::available()) GTEST_SKIP() << "no JDK";
    TestClass c("Switches");
    auto caseOf = [](int line, TreeNode* label, std::vector<TreeNode*> stats) {
        return new CaseLabelNode(pos(line), label, std::move(stats));
    };
    auto labelled = [](int v) { return new IntLit(0, v); };
    // Each pair in spec is a label value with the numbers its case prints, in source order. A
    // value listed in breaks ends its case with a break; the others fall through to the next one.
    auto build = [&](const char* name, std::vector<std::pair<int, std::vector<int>>> spec,
                     std::vector<int> breaks) {
        MethodSymbol* m = c.declare(name, {t("int")}, t("void"), SymbolFlags::kStatic);
        auto params = c.begin(m);
        std::vector<CaseLabelNode*> cases;
        // The switch is made with no cases at first, because the breaks inside the cases need it
        // as their target; the finished list is put in below.
        auto* sw = new SwitchNode(pos(2), new VarExpr(params[0]), {});
        int line = 3;
        for (auto& [v, prints] : spec) {
            std::vector<TreeNode*> stats;
            for (int p : prints) stats.push_back(print(line, p));
            if (std::find(breaks.begin(), breaks.end(), v) != breaks.end()) {
                auto* b = new BreakNode(pos(line), nullptr);
                b->target = sw;
                stats.push_back(b);
            }
            CaseLabelNode* k = caseOf(line, v == -1 ? nullptr : labelled(v), stats);
            // The generator reads the label from value, which is set by hand. The default keeps a
            // null label and no value of its own.
            if (v != -1) k->value = v;
            cases.push_back(k);
            ++line;
        }
        sw->cases = cases;
        // The -1 printed after the switch marks the end of each call in the output.
        genMethod(c, new Seq({sw, print(20, -1)}));
        return m;
    };
    // default is -1 here.
    MethodSymbol* dense =
        build("dense", {{1, {10}}, {2, {20}}, {-1, {99}}, {3, {30}}, {5, {50}}}, {1, -1, 5});
    MethodSymbol* sparse = build("sparse", {{1000, {1000}}, {1, {1}}, {2, {2}}}, {1000});
    emitMain(c, {{dense, {0, 1, 2, 3, 4, 5, 6}}, {sparse, {1, 2, 3, 1000}}});
    JdkCheck* jdk = nullptr;
    const std::string out = run("Switches", c, &jdk);
    // Argument 2 prints 20 and falls into the default for 99; 3 prints 30 and falls past it into 5
    // for 50; 0, 4 and 6 have no label and go to the default. In sparse, 1 falls into 2, and 3
    // matches nothing, so it prints just the -1.
    EXPECT_EQ(out,
              "99\n-1\n10\n-1\n20\n99\n-1\n30\n50\n-1\n99\n-1\n50\n-1\n99\n-1\n"
              "1\n2\n-1\n2\n-1\n-1\n1000\n-1\n");
    EXPECT_TRUE(has(jdk->instructions("dense"), "tableswitch"));
    EXPECT_TRUE(has(jdk->instructions("sparse"), "lookupswitch"));
    delete jdk;
}

// The cost rule: equal costs choose tableswitch; one default alone needs no instruction.
TEST_F(StatementGenTest, SwitchCostBoundaries) {
    if (!JdkCheck::available()) GTEST_SKIP() << "no JDK";
    // The figures beside the rows fit a cost of range + 13 for the table and 5 * labels + 3 for
    // the lookup, where range is highest - lowest + 1. For 0, 2, 4 that is 5 + 13 = 18 against 15
    // + 3 = 18, and the tie goes to the table; with 5 in place of 4 the range is 6 and the table
    // costs 19. In the last row the range is 4294967296, which does not fit in 32 bits, so the
    // cost needs wider arithmetic.
    struct Case {
        std::vector<int> values;
        const char* insn;
    } cases[] = {{{1, 2, 3, 4, 5}, "tableswitch"},  // 18 against 28
                 {{1, 2, 1000}, "lookupswitch"},    // 1013 against 18
                 {{0, 2, 4}, "tableswitch"},        // 18 against 18
                 {{0, 2, 5}, "lookupswitch"},       // 19 against 18
                 {{-2147483647 - 1, 2147483647}, "lookupswitch"}};
    TestClass c("Costs");
    std::vector<std::pair<MethodSymbol*, std::vector<int>>> calls;
    std::string expected;
    int n = 0;
    for (const Case& k : cases) {
        const std::string name = "m" + std::to_string(n++);
        MethodSymbol* m = c.declare(name.c_str(), {t("int")}, t("void"), SymbolFlags::kStatic);
        auto params = c.begin(m);
        auto* sw = new SwitchNode(pos(2), new VarExpr(params[0]), {});
        for (int v : k.values) {
            auto* b = new BreakNode(pos(3), nullptr);
            b->target = sw;
            auto* cl = new CaseLabelNode(pos(3), new IntLit(3, v), {print(3, v), b});
            cl->value = v;
            sw->cases.push_back(cl);
        }
        genMethod(c, sw);
        // The method is called with its first label, its last label and 3. The third call prints
        // when 3 is a label, which is so for the first row; elsewhere it runs through the switch
        // without output.
        calls.push_back({m, {k.values.front(), k.values.back(), 3}});
        expected += std::to_string(k.values.front()) + "\n" + std::to_string(k.values.back()) +
                    "\n" +
                    (std::find(k.values.begin(), k.values.end(), 3) != k.values.end() ? "3\n" : "");
    }
    // A switch with only a default: the selector is dropped, no instruction.
    MethodSymbol* only = c.declare("only", {t("int")}, t("void"), SymbolFlags::kStatic);
    // begin() switches generation to this method and gives its parameter symbols, so it must come
    // before the tree that uses params[0].
    auto params = c.begin(only);
    genMethod(c, new SwitchNode(pos(2), new VarExpr(params[0]),
                                {new CaseLabelNode(pos(3), nullptr, {print(3, 7)})}));
    calls.push_back({only, {1}});
    expected += "7\n";
    emitMain(c, calls);
    JdkCheck* jdk = nullptr;
    EXPECT_EQ(run("Costs", c, &jdk), expected);
    // Index i finds the right method because the names m0, m1 and so on were given in row order.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_TRUE(has(jdk->instructions("m" + std::to_string(i)), cases[i].insn)) << i;
    const TT onlyInsns = jdk->instructions("only");
    EXPECT_FALSE(has(onlyInsns, "tableswitch") || has(onlyInsns, "lookupswitch"));
    delete jdk;
}

// Returns inside nested try-finally run the inner finalizer first and return the value saved
// before the finalizers ran; a break out of two try statements does the same.
TEST_F(StatementGenTest, ReturnsAndBreaksRunFinalizersInnermostFirst) {
    if (!JdkCheck::available()) GTEST_SKIP() << "no JDK";
    TestClass c("Finally");
    // static int f(int x) { try { try { if (x == 1) return 10; print(1);
    //   if (x == 2) return 20; } finally { print(2); } print(3); } finally { print(4); }
    //   return 30; }
    MethodSymbol* f = c.declare("f", {t("int")}, t("int"), SymbolFlags::kStatic);
    auto params = c.begin(f);
    MethodDeclNode* fDecl = declOf(f);
    // The target is the declaration. A return inside a try also needs its finallyCells, set
    // separately below; the last return, 30, lies outside both try statements and needs none.
    auto retConst = [&](int line, int v) {
        auto* r = new ReturnNode(pos(line), new IntLit(line, v));
        r->target = fDecl;
        return r;
    };
    ReturnNode* r10 = retConst(3, 10);
    ReturnNode* r20 = retConst(5, 20);
    auto* innerTry = new TryNode(pos(2),
                                 new Seq({new IfStmt(cmp(3, params[0], kEq, 1), r10), print(4, 1),
                                          new IfStmt(cmp(5, params[0], kEq, 2), r20)}),
                                 {}, print(6, 2));
    auto* outerTry = new TryNode(pos(1), new Seq({innerTry, print(7, 3)}), {}, print(8, 4));
    // The cells can be set now that both try nodes exist, as the returns sit inside them. Both
    // statements are listed, since the returns leave both.
    r10->finallyCells = leaving({outerTry, innerTry});
    r20->finallyCells = leaving({outerTry, innerTry});
    genMethod(c, new Seq({outerTry, retConst(9, 30)}));

    // static void g() { L: while (true) { try { try { print(5); break L; } finally { print(6); } }
    //   finally { print(7); } } print(8); }
    MethodSymbol* g = c.declare("g", {}, t("void"), SymbolFlags::kStatic);
    c.begin(g);
    auto* brk = new BreakNode(pos(3), nm("L"));
    auto* in = new TryNode(pos(3), new Seq({print(3, 5), brk}), {}, print(4, 6));
    auto* out = new TryNode(pos(2), in, {}, print(5, 7));
    // The loop condition is constantly true, so print(6, 8) is reachable just through the break to
    // the label.
    auto* label = new LabelNode(pos(1), nm("L"), new WhileNode(pos(1), constant(true), out));
    brk->target = label;
    brk->finallyCells = leaving({out, in});
    genMethod(c, new Seq({label, print(6, 8)}));

    emitMain(c, {{f, {1, 2, 3}}, {g, {}}});
    JdkCheck* jdk = nullptr;
    // For x = 1 the return comes before print(1), so 2 and 4 from the finalizers precede 10. For x
    // = 2 a 1 comes first. For x = 3 no early return is taken, and 3 is printed between the two
    // finalizers. The last four numbers come from g.
    EXPECT_EQ(run("Finally", c, &jdk), "2\n4\n10\n1\n2\n4\n20\n1\n2\n3\n4\n30\n5\n6\n7\n8\n");
    // The value is kept in a local across the finalizer calls: istore, jsr, jsr, iload, ireturn.
    const TT insns = jdk->instructions("f");
    bool saved = false;
    // Looks for five instructions in a row; the bound k + 4 < size also keeps short lists from
    // being read past their end. The two jsr are the calls of the inner and the outer finalizer.
    for (size_t k = 0; k + 4 < insns.size(); ++k) {
        if (insns[k].rfind("istore", 0) == 0 && insns[k + 1].rfind("jsr", 0) == 0 &&
            insns[k + 2].rfind("jsr", 0) == 0 && insns[k + 3].rfind("iload", 0) == 0 &&
            insns[k + 4] == "ireturn")
            saved = true;
    }
    EXPECT_TRUE(saved);
    delete jdk;
}

// A finalizer that always returns makes the rest unreachable (550, no code); a monitor is
// entered and left on the normal way out and on a return from inside.
TEST_F(StatementGenTest, FinalizerThatReturnsAndSynchronized) {
    if (!JdkCheck::available()) GTEST_SKIP() << "no JDK";
    RecordingReporter rec;
    TestClass c("Sync");
    MethodSymbol* h = c.declare("h", {}, t("int"), SymbolFlags::kStatic);
    c.begin(h);
    // This return is itself the finalizer, so it leaves no try statement and gets no finallyCells.
    auto* ret = new ReturnNode(pos(3), new IntLit(3, 11));
    ret->target = declOf(h);
    genMethod(c, new Seq({new TryNode(pos(2), print(2, 9), {}, ret), print(4, 12)}));
    // The report is for print(4, 12). The method ends without a reachable end, so genMethod adds
    // no return of its own.
    EXPECT_EQ(rec.reports, (TT{"550@4: statement not reachable"}));

    // static int k(int x) { synchronized (lock) { print(x); if (x == 1) return 5; } return 6; }
    MethodSymbol* k = c.declare("k", {t("int")}, t("int"), SymbolFlags::kStatic);
    auto params = c.begin(k);
    // The lock is a local declared after the parameter, and statement 2 of the body assigns it
    // before the synchronized statement reads it.
    VariableSymbol* lock = c.local("lock", t("Object"));
    auto* r5 = new ReturnNode(pos(4), new IntLit(4, 5));
    r5->target = declOf(k);
    auto* sync = new SynchronizedNode(pos(3), new VarExpr(lock),
                                      new Seq({new CodeStmt(3, [=] { printVar(params[0]); }),
                                               new IfStmt(cmp(4, params[0], kEq, 1), r5)}));
    // A synchronized statement goes into the list of left statements just like a try: the return
    // from inside has to run its exit code, which releases the monitor.
    r5->finallyCells = leaving({sync});
    auto* r6 = new ReturnNode(pos(5), new IntLit(5, 6));
    r6->target = r5->target;
    genMethod(c, new Seq({new CodeStmt(2,
                                       [=] {
                                           // lock = "L"
                                           GenOperand::makeConstOperand(
                                               StringConstantType::of(TypeTags::kClass, u"L"))
                                               ->load(t("String"));
                                           GenOperand::makeLocalOperand(nullptr, lock->varNumber)
                                               ->store(t("Object"));
                                       }),
                          sync, r6}));
    emitMain(c, {{h, {}}, {k, {1, 2}}});
    JdkCheck* jdk = nullptr;
    // The 9 and 11 come from h. k(1) prints 1 and returns 5 from inside the block; k(2) prints 2,
    // leaves the block normally and returns 6.
    EXPECT_EQ(run("Sync", c, &jdk), "9\n11\n1\n5\n2\n6\n");
    const TT insns = jdk->instructions("k");
    EXPECT_TRUE(has(insns, "monitorenter"));
    EXPECT_TRUE(has(insns, "monitorexit"));
    // This prefix would also match a plain return, but k returns int and its returns are ireturn,
    // so a match here is the ret that ends a subroutine.
    EXPECT_TRUE(has(insns, "ret"));
    delete jdk;
}

// while (false) emits nothing and warns at its body; a while (true) without break ends
// reachability.
TEST_F(StatementGenTest, ConstantLoopConditions) {
    // The class is neither written nor run, so this test needs no JDK. The one reporter collects
    // from both methods, in order.
    RecordingReporter rec;
    TestClass c("Const");
    c.begin(c.declare("m", {}, t("void"), SymbolFlags::kStatic));
    genMethod(c, new WhileNode(pos(2), constant(false), print(3, 1)));
    // Checked before the next begin(), which moves the static code to another method. One byte is
    // the return added by genMethod, which also shows that the end is still reachable after the
    // loop.
    EXPECT_EQ(CodeGenState::code->codeLength, 1);  // return
    c.begin(c.declare("n", {}, t("void"), SymbolFlags::kStatic));
    genMethod(c, new Seq({new WhileNode(pos(2), constant(true), print(3, 1)), print(4, 2)}));
    // The first report is the body of the false loop in m; the second is the statement after the
    // endless loop in n.
    EXPECT_EQ(rec.reports,
              (TT{"550@3: statement not reachable", "550@4: statement not reachable"}));
}

// Definite assignment across the joins of switch and try.
TEST_F(StatementGenTest, DefiniteAssignmentAcrossSwitchAndTry) {
    struct Case {
        const char* name;
        // A function rather than a finished tree, because the symbols x and y exist only once the
        // method has been opened in the loop below.
        std::function<TreeNode*(VariableSymbol* x, VariableSymbol* y)> body;
        TT reports;
    };
    auto read = [](int line, VariableSymbol* v) {
        return new CodeStmt(line, [=] {
            // The operand gets a tree with a position, unlike in the other helpers, so that a 553
            // can name the line of the read.
            GenOperand::makeLocalOperand(new TreeNode(pos(line), 0), v->varNumber)->load(t("int"));
            // Opcode 87 is pop: the loaded value is dropped so that the statement leaves the stack
            // as it found it.
            CodeGenState::emitOp(87);
        });
    };
    auto assign = [](int line, VariableSymbol* v) {
        return new CodeStmt(line, [=] { setVar(v, 1); });
    };
    auto oneCase = [](int v, std::vector<TreeNode*> stats) {
        auto* k = new CaseLabelNode(0, new IntLit(0, v), std::move(stats));
        k->value = v;
        return k;
    };
    const Case cases[] = {
        {"assigned in the try body, read after try-finally",
         [&](VariableSymbol* x, VariableSymbol*) {
             return new Seq({new TryNode(pos(2), assign(2, x), {}, print(3, 0)), read(4, x)});
         },
         {}},
        {"assigned in the finalizer only",
         [&](VariableSymbol* x, VariableSymbol*) {
             return new Seq({new TryNode(pos(2), print(2, 0), {}, assign(3, x)), read(4, x)});
         },
         {}},
        {"read in the finalizer when the body assigns",
         [&](VariableSymbol* x, VariableSymbol*) {
             // The finalizer also runs when the body is cut short by an exception, so an
             // assignment in the body does not count inside it. It does count after the whole
             // statement, as in the first case.
             return new TryNode(pos(2), assign(2, x), {}, read(3, x));
         },
         {"553@3: variable x might not have been initialized"}},
        {"switch without default assigning in its cases",
         [&](VariableSymbol* x, VariableSymbol* y) {
             auto* sw = new SwitchNode(pos(2), new VarExpr(y), {});
             auto* b = new BreakNode(pos(3), nullptr);
             b->target = sw;
             // Both cases assign x, yet a y other than 1 or 2 skips them, so the read after the
             // switch is reported.
             sw->cases = {oneCase(1, {assign(3, x), b}), oneCase(2, {assign(4, x)})};
             return new Seq({sw, read(5, x)});
         },
         {"553@5: variable x might not have been initialized"}},
        {"a case reached by the jump and not by falling through",
         [&](VariableSymbol* x, VariableSymbol* y) {
             auto* sw = new SwitchNode(pos(2), new VarExpr(y), {});
             // Falling through from case 1 brings x assigned, but the jump for y = 2 does not, and
             // a variable must be assigned on both ways into the case.
             sw->cases = {oneCase(1, {assign(3, x)}), oneCase(2, {read(4, x)})};
             return sw;
         },
         {"553@4: variable x might not have been initialized"}},
        {"switch with default assigning everywhere",
         [&](VariableSymbol* x, VariableSymbol* y) {
             auto* sw = new SwitchNode(pos(2), new VarExpr(y), {});
             auto* b = new BreakNode(pos(3), nullptr);
             b->target = sw;
             // The default closes the way past the cases: the switch is left by the break after
             // one assignment or by its end after the other.
             sw->cases = {oneCase(1, {assign(3, x), b}),
                          new CaseLabelNode(0, nullptr, {assign(4, x)})};
             return new Seq({sw, read(5, x)});
         },
         {}},
    };
    for (const Case& k : cases) {
        RecordingReporter rec;
        TestClass c("Assign");
        c.begin(c.declare("m", {}, t("void"), SymbolFlags::kStatic));
        VariableSymbol* x = c.local("x", t("int"));
        VariableSymbol* y = c.local("y", t("int"));
        // y is the selector in the switch cases, so it must be assigned first, or reading it would
        // add a 553 of its own to the reports.
        setVar(y, 1);
        genMethod(c, k.body(x, y));
        EXPECT_EQ(rec.reports, k.reports) << k.name;
    }
}

}  // namespace
}  // namespace kavo::test
