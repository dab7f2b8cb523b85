// EvalDiagnosticsTest: the texts and counts of the two reporters of the debugger services.
#include <gtest/gtest.h>

#include <string>

#include "ByteArrayStore.h"
#include "CompilerMessage.h"
#include "CountingDiagnostics.h"
#include "EvalDiagnostics.h"
#include "EvalFault.h"
#include "FileEntry.h"
#include "SourcePosition.h"

namespace kavo::test {
namespace {

// Checks how two reporters treat the same kind of message. EvalDiagnostics turns an error into a
// thrown EvalFault whose text depends on the store, and lets warnings pass; CountingDiagnostics
// throws nothing and only adds to its two counters.
int at(int line, int column) {
    return SourcePosition::make(line, column);
}

TEST(EvalDiagnosticsTest, EvalDiagnosticsTextsNameTheExpressionOrTheSource) {
    EvalDiagnostics d;
    CompilerMessage m(802, u"not supported: remote method calls", u"");
    auto expr = ByteArrayStore::make(nullptr, "<expr>");
    try {
        d.error(expr, at(1, 7), m);
        // FAIL leaves the test at once, so an error call that returns normally also skips the
        // checks below.
        FAIL() << "no EvalFault";
    } catch (const EvalFault& f) {
        EXPECT_STREQ(f.what(), "error in expression (column = 7): not supported: remote method calls");
    }
    StoreRef source = FileEntry::make("Sample.java");
    CompilerMessage m800(800, u"not a valid line for an expression", u"");
    const std::string text = EvalDiagnostics::errorText(source, at(3, 1), m800);
    EXPECT_EQ(text, "cannot evaluate expression: error in source " + source->toString() +
                        ":3: error #800: not a valid line for an expression");
    // Warnings pass silently and nothing is counted.
    d.warning(source, at(3, 1), m800);
    EXPECT_EQ(d.errorCount(), 0);
    EXPECT_EQ(d.warningCount(), 0);
}

TEST(EvalDiagnosticsTest, CountingDiagnosticsOnlyCounts) {
    CountingDiagnostics d;
    CompilerMessage m(300, u"x", u"");
    d.error(nullptr, 0, m);
    d.error(nullptr, 0, m);
    d.warning(nullptr, 0, m);
    // Plain text must touch neither counter: the totals stay at two errors and one warning.
    d.println("dropped");
    EXPECT_EQ(d.errorCount(), 2);
    EXPECT_EQ(d.warningCount(), 1);
}

}  // namespace
}  // namespace kavo::test
