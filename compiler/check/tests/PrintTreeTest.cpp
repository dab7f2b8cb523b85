// PrintTreeTest: the source-like text of parsed trees (the -printtree printer): a whole unit
// against its expected text, and the parenthesis and spacing rules on single expressions.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "CheckTestEnvironment.h"
#include "Console.h"
#include "Diagnostics.h"
#include "ErrorReporter.h"
#include "ObjectBuffer.h"
#include "SourceParser.h"
#include "SourceScanner.h"
#include "TreeBuildingActions.h"
#include "TreeNode.h"
#include "TreePrintHelpers.h"

namespace kavo::test {
namespace {

// Binary mode keeps line ends as they are in the file, so the comparison with the printed text is
// exact to the byte.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Parses the text and prints what `print` selects of it, with the console captured.
class PrintRun {
  public:
    // Members are built in declaration order: text_ comes before scanner_, which points into its
    // bytes, and scanner_ and actions_ come before parser_, which holds their addresses. previous_
    // is read before the body installs reporter_.
    explicit PrintRun(const std::string& text)
        : previous_(Diagnostics::reporter()),
          reporter_(std::nullopt),
          text_(text),
          scanner_(reinterpret_cast<const uint8_t*>(text_.data()), text_.size(), std::nullopt),
          parser_(&scanner_, &actions_) {
        Diagnostics::setReporter(&reporter_);
        Console::captureOutput(&out_);
    }
    // Both calls run before the members die, so neither the console nor Diagnostics keeps a
    // pointer into a dead object. The capture is cleared, not put back to an earlier one, so the
    // lives of two runs must not overlap.
    ~PrintRun() {
        Console::captureOutput(nullptr);
        Diagnostics::setReporter(previous_);
    }
    // Every top-level tree followed by a line end, as the compilation unit prints itself.
    std::string unit() {
        for (TreeNode* t : TreeBuildingActions::takeTrees(parser_.parseCompilationUnit())) {
            t->print();
            Console::print("\n");
        }
        return finish();
    }
    std::string expression() {
        parser_.parseExpression()->print();
        return finish();
    }
    int errors() { return reporter_.errorCount(); }

  private:
    // The flush hands over text the console still holds before out_ is copied. out_ is not
    // cleared, so take one result from a run.
    std::string finish() {
        Console::flush();
        return out_;
    }
    IErrorReporter* previous_;
    ErrorReporter reporter_;
    std::string out_;
    std::string text_;
    SourceScanner scanner_;
    TreeBuildingActions actions_;
    SourceParser parser_;
};

class PrintTreeTest : public CheckTest {};

TEST_F(PrintTreeTest, UnitPrintsAsExpectedText) {
    PrintRun run(readFile(KAVO_TEST_DATA "/print/Fixture.java"));
    std::string printed = run.unit();
    ASSERT_EQ(run.errors(), 0);
    EXPECT_EQ(printed, readFile(KAVO_TEST_DATA "/print/Fixture.expected"));
    // The level is static and outlives the run; 0 means the printer undid its own changes to it.
    EXPECT_EQ(TreePrintHelpers::level, 0);
}

// The text need not parse back to the same tree: a - (b - c) and (a - b) - c both print as a - b -
// c, the string and char literals lose their quotes, and new int[5] loses its length.
TEST_F(PrintTreeTest, ExpressionsTakeParenthesesOnlyWhereNeeded) {
    const struct {
        const char* source;
        const char* printed;
    } cases[] = {
        {"a - (b - c)", "a - b - c"},
        {"(a - b) - c", "a - b - c"},
        {"a * (b + c)", "a * (b + c)"},
        {"a = b = c", "a = (b = c)"},
        {"b ? x : y + 1", "b ? x : y + 1"},
        {"(b ? x : y) + 1", "(b ? x : y) + 1"},
        {"-(-x)", "- - x"},
        {"x++ + 1", "x ++ + 1"},
        {"(int) x", "(int)x"},
        {"(int) (x + 1)", "(int)(x + 1)"},
        {"new int[5].length", "(new int[]).length"},
        {"i += 2", "i += 2"},
        {"i >>>= 2", "i >>>= 2"},
        {"\"s\" + 'c'", "s + c"},
        {"a || b && c", "a || b && c"},
        {"(a || b) && c", "(a || b) && c"},
        {"!(a instanceof T)", "! (a instanceof T)"},
        {"(a = 1) + 2", "(a = 1) + 2"},
        {"a.b(c, d)[e]", "a.b(c, d)[e]"},
        {"(x++).y", "x ++.y"},
        {"(-x).y", "(- x).y"},
        {"o.new Inner(1)", "o.new Inner(1)"},
        {"a < b == c > d", "a < b == c > d"},
        {"x << 1 + 2", "x << 1 + 2"},
        {"(x << 1) + 2", "(x << 1) + 2"},
    };
    for (const auto& c : cases) {
        // A new run for each row starts with an empty capture buffer.
        PrintRun run(c.source);
        EXPECT_EQ(run.expression(), c.printed) << c.source;
    }
}

}  // namespace
}  // namespace kavo::test
