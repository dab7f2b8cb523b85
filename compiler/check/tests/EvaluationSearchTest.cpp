// EvaluationSearchTest: what the debugger services find in parsed trees: the symbol named at a
// position and the context recorded for a line.
#include <gtest/gtest.h>

#include <string>

#include "BlockNode.h"
#include "ClassDeclNode.h"
#include "CompilationUnitNode.h"
#include "CompilerStartup.h"
#include "ExpressionCompiler.h"
#include "ForNode.h"
#include "IdentifierNode.h"
#include "MethodCallNode.h"
#include "MethodDeclNode.h"
#include "Name.h"
#include "ObjectBuffer.h"
#include "SelectNode.h"
#include "SourceParser.h"
#include "SourcePosition.h"
#include "SourceScanner.h"
#include "TreeBuildingActions.h"
#include "TreePositionFinder.h"
#include "VariableSymbol.h"

namespace kavo::test {
namespace {

// Parses with a reporter that would fail the test on any message.
class Parsed {
  public:
    // The scanner gets only a pointer and a length, so the text is copied into the object first
    // and the bytes live as long as the parser needs them.
    explicit Parsed(const std::string& text)
        : text_(text),
          scanner_(reinterpret_cast<const uint8_t*>(text_.data()), text_.size(), std::nullopt),
          parser_(&scanner_, &actions_) {}

    TreeNode* expression() { return parser_.parseExpression(); }
    // Wraps what the parser answers in the unit node that the line search takes; the unit is given
    // no source, as the searches here go by positions alone.
    CompilationUnitNode* unit() {
        return new CompilationUnitNode(parser_.parseCompilationUnit(), nullptr);
    }

  private:
    // Members are constructed in this order: the text before the scanner that points into it,
    // scanner and actions before the parser that keeps their addresses. Reordering them would hand
    // out pointers to members that do not exist yet.
    std::string text_;
    SourceScanner scanner_;
    TreeBuildingActions actions_;
    SourceParser parser_;
};

// The tests compare symbols by pointer, so a name is enough. Each call makes a new symbol, even
// for an equal name.
Symbol* named(const char* name) {
    return new VariableSymbol(0, Name::internByteArray(std::string_view(name)), nullptr, nullptr);
}

int at(int line, int column) {
    return SourcePosition::make(line, column);
}

class EvaluationSearchTest : public ::testing::Test {
  protected:
    void SetUp() override { CompilerStartup::initStatics(); }
};

TEST_F(EvaluationSearchTest, QualifiedNameAnswersThePartUnderThePosition) {
    Parsed p("alpha.beta");
    // The cast checks nothing; the tag assertion on the next line has to pass before a member of
    // the node is read.
    auto* sel = static_cast<SelectNode*>(p.expression());
    ASSERT_EQ(sel->tag, TreeTags::kSelect);
    auto* id = static_cast<IdentifierNode*>(sel->selected);
    Symbol* a = named("alpha");
    Symbol* b = named("beta");
    // Only the parser has run, so no name is resolved yet. The test plants the symbols that the
    // search should answer.
    id->sym = a;
    sel->sym = b;
    // The identifier covers its first column through one past its last.
    EXPECT_EQ(TreePositionFinder::findTreeAt(sel, at(1, 1)), a);
    EXPECT_EQ(TreePositionFinder::findTreeAt(sel, at(1, 3)), a);
    // In alpha.beta the name beta covers columns 7 to 10. Reading the column from the tree keeps
    // the check valid whether the select is placed at the dot (6 + 2 = 8) or at the name (7 + 2 =
    // 9).
    const int betaColumn = SourcePosition::column(sel->position);
    EXPECT_EQ(TreePositionFinder::findTreeAt(sel, at(1, betaColumn + 2)), b);
    EXPECT_EQ(TreePositionFinder::findTreeAt(sel, at(2, 1)), nullptr);
}

TEST_F(EvaluationSearchTest, ArgumentsAreSearchedInTheirOwnStretches) {
    Parsed p("f(xx, yyy)");
    auto* call = static_cast<MethodCallNode*>(p.expression());
    ASSERT_EQ(call->tag, TreeTags::kCall);
    ASSERT_EQ(call->args.size(), 2u);
    Symbol* x = named("xx");
    Symbol* y = named("yyy");
    // The method name gets a symbol too, so a null answer at column 1 shows that the name was not
    // searched, not that it had nothing to answer.
    static_cast<IdentifierNode*>(call->method)->sym = named("f");
    static_cast<IdentifierNode*>(call->args[0])->sym = x;
    static_cast<IdentifierNode*>(call->args[1])->sym = y;
    // A call is searched only from its own position, the "(": the name before it is not found.
    EXPECT_EQ(TreePositionFinder::findTreeAt(call, at(1, 1)), nullptr);
    EXPECT_EQ(TreePositionFinder::findTreeAt(call, at(1, 3)), x);
    // The second argument yyy covers columns 7 to 9. Column 10, the closing bracket, still answers
    // it because one past the last column counts; column 12 is beyond everything.
    EXPECT_EQ(TreePositionFinder::findTreeAt(call, at(1, 8)), y);
    EXPECT_EQ(TreePositionFinder::findTreeAt(call, at(1, 10)), y);
    EXPECT_EQ(TreePositionFinder::findTreeAt(call, at(1, 12)), nullptr);
}

// A unit with recorded contexts: distinct markers stand for the check contexts.
struct LineUnit {
    CompilationUnitNode* unit;
    ClassDeclNode* cls;
    MethodDeclNode* m;
    MethodDeclNode* e;
    ForNode* loop;
    int markers[6] = {};
    // The pointer is an address of an int under another type: it may be compared but never
    // dereferenced. Valid indexes are 0 to 5, and the pointers hold only while this object lives.
    CheckContext* ctx(int i) { return reinterpret_cast<CheckContext*>(&markers[i]); }
};

// The expected table in the test goes by these line numbers, so a line added or removed here
// shifts its rows.
const char* kLineSource =
    "// before the class\n"                    // 1
    "class A {\n"                              // 2
    "    void m() {\n"                         // 3
    "        int i = 0;\n"                     // 4
    "        for (int k = 0; k < 3; k++) {\n"  // 5
    "            i++;\n"                       // 6
    "        }\n"                              // 7
    "    }\n"                                  // 8
    "    void e() {\n"                         // 9
    "    }\n"                                  // 10
    "}\n";                                     // 11

TEST_F(EvaluationSearchTest, LinesAnswerTheInnermostRecordedContext) {
    Parsed p(kLineSource);
    LineUnit u;
    u.unit = p.unit();
    ASSERT_EQ(u.unit->defs.size(), 1u);
    u.cls = static_cast<ClassDeclNode*>(u.unit->defs[0]);
    ASSERT_EQ(u.cls->body->stats.size(), 2u);
    u.m = static_cast<MethodDeclNode*>(u.cls->body->stats[0]);
    u.e = static_cast<MethodDeclNode*>(u.cls->body->stats[1]);
    // Statement 0 of m is the declaration of i, so the loop is statement 1.
    u.loop = static_cast<ForNode*>(u.m->body->stats[1]);
    ASSERT_EQ(u.loop->tag, TreeTags::kFor);
    u.cls->env = u.ctx(0);
    u.m->env = u.ctx(1);
    u.m->body->env = u.ctx(2);
    u.loop->env = u.ctx(3);
    static_cast<BlockNode*>(u.loop->body)->env = u.ctx(4);
    u.e->env = u.ctx(5);

    const struct {
        int line;
        CheckContext* expected;
    } cases[] = {{1, nullptr},  {2, u.ctx(0)}, {3, u.ctx(2)}, {4, u.ctx(2)},  {5, u.ctx(4)},
                 {6, u.ctx(4)}, {8, u.ctx(4)}, {9, u.ctx(5)}, {10, u.ctx(5)}, {40, u.ctx(5)}};
    for (const auto& c : cases) {
        EXPECT_EQ(ExpressionCompiler::findStatementAtLine(u.unit, nullptr, c.line), c.expected)
            << "line " << c.line;
    }
}

}  // namespace
const char* kLiftedSource =
    "class A {\n"           // 1
    "    class B {\n"       // 2
    "        void f() {\n"  // 3
    "        }\n"           // 4
    "    }\n"               // 5
    "    void g() {\n"      // 6
    "        int x = 0;\n"  // 7
    "    }\n"               // 8
    "}\n";                  // 9

// Flattening lifts a member class to the end of the unit: lines after it in the outer class still
// answer the outer class's contexts, and lines inside it answer its own.
TEST_F(EvaluationSearchTest, LinesAfterALiftedMemberClassAnswerTheOuterClass) {
    Parsed p(kLiftedSource);
    CompilationUnitNode* unit = p.unit();
    ASSERT_EQ(unit->defs.size(), 1u);
    auto* a = static_cast<ClassDeclNode*>(unit->defs[0]);
    ASSERT_EQ(a->body->stats.size(), 2u);
    auto* b = static_cast<ClassDeclNode*>(a->body->stats[0]);
    auto* g = static_cast<MethodDeclNode*>(a->body->stats[1]);
    auto* f = static_cast<MethodDeclNode*>(b->body->stats[0]);
    // Does by hand what flattening does. The pointers to b, g and f are taken before this, since
    // the erase moves g from index 1 to index 0.
    a->body->stats.erase(a->body->stats.begin());
    unit->defs.push_back(b);
    int markers[4] = {};
    auto ctx = [&](int i) { return reinterpret_cast<CheckContext*>(&markers[i]); };
    a->env = ctx(0);
    b->env = ctx(1);
    f->body->env = ctx(2);
    g->body->env = ctx(3);
    EXPECT_EQ(ExpressionCompiler::findStatementAtLine(unit, nullptr, 3), ctx(2));
    EXPECT_EQ(ExpressionCompiler::findStatementAtLine(unit, nullptr, 7), ctx(3));
    EXPECT_EQ(ExpressionCompiler::findStatementAtLine(unit, nullptr, 1), ctx(0));
}

}  // namespace kavo::test
