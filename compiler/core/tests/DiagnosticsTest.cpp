// Tests of the Diagnostics facade: substitution, limits, -nowarn, silence and argument texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CompilerContext.h"
#include "Console.h"
#include "Diagnostics.h"
#include "MessageCatalog.h"
#include "Name.h"

namespace kavo {
namespace {

// Records what reaches the sink.
class RecordingReporter : public IErrorReporter {
  public:
    void print(std::string_view text) override { out += text; }
    void println(std::string_view text) override { (out += text) += '\n'; }
    void error(const StoreRef& source, int32_t position, const CompilerMessage& m) override {
        record("E", source, position, m);
        ++errors;
    }
    void warning(const StoreRef& source, int32_t position, const CompilerMessage& m) override {
        record("W", source, position, m);
        ++warnings;
    }
    int32_t errorCount() override { return errors; }
    int32_t warningCount() override { return warnings; }

    std::vector<std::string> lines;
    std::string out;
    int32_t errors = 0, warnings = 0;

  private:
    // Turns a report into one line, such as "E100@99:illegal character": kind, number, the raw
    // position without splitting it into line and column, and the text. "+src" follows the
    // position only when a source came along.
    void record(const char* kind, const StoreRef& source, int32_t position,
                const CompilerMessage& m) {
        lines.push_back(std::string(kind) + std::to_string(m.getNumber()) + "@" +
                        std::to_string(position) + (source ? "+src" : "") + ":" +
                        Console::toBytes(m.getText()));
    }
};

class DiagnosticsTest : public ::testing::Test {
  protected:
    void SetUp() override { Diagnostics::setReporter(&reporter); }
    void TearDown() override {
        // The facade is global and the reporter belongs to this fixture, so it must be detached
        // before the fixture is destroyed.
        Diagnostics::setReporter(nullptr);
        // Reset here and not in the test that sets it, so that a test ending early cannot switch
        // off warnings for the next one.
        CompilerContext::instance().options.nowarn = false;
    }
    RecordingReporter reporter;
};

TEST_F(DiagnosticsTest, SubstitutionTable) {
    struct Case {
        std::u16string text, arg;
        int n;
        std::u16string expected;
    } cases[] = {
        {u"%1 not found%2", u"Foo", 1, u"Foo not found%2"},
        {u"%1 not found%2", u" in Bar", 2, u"%1 not found in Bar"},
        {u"%1 and %1", u"x", 1, u"x and %1"},  // only the first marker
        {u"no marker", u"x", 1, u"no marker"},
        {u"%3%4%5", u"", 4, u"%3%5"},
        {u"%12", u"a", 1, u"a2"},
    };
    // The number picks the marker, not the argument's place: 4 with an empty text turns "%3%4%5"
    // into "%3%5". A marker is a single digit, so "%12" with argument 1 becomes "a2".
    for (const auto& c : cases) {
        EXPECT_EQ(Diagnostics::substituteArg(c.text, c.arg, c.n), c.expected);
    }
    CompilerMessage base(300, u"%1 not found%2", u"extra", false);
    // The derived message keeps the number and extra text of its base. Its %2 stays open for a
    // later argument.
    CompilerMessage derived = Diagnostics::withArg(base, u"A", 1);
    EXPECT_EQ(derived.getNumber(), 300);
    EXPECT_EQ(derived.getExtra(), u"extra");
    EXPECT_EQ(derived.getText(), u"A not found%2");
}

TEST_F(DiagnosticsTest, ArgumentsFillInOrderAndAnArgumentMayCarryTheNextMarker) {
    // The arguments mix narrow and UTF-16 literals, a Name and a string object, and each must turn
    // into text. The position 7 * 1024 + 3 is passed on unchanged as 7171.
    Diagnostics::error(7 * 1024 + 3, MessageCatalog::m304, "m()", u"A.", Name::intern(u"m()"),
                       std::u16string(u"B."), u"m()");
    // The first argument turns "%1 not found%2" into "%2 not found%2". The second then fills the
    // first %2 it meets, the one just brought in, and the original marker stays.
    Diagnostics::error(0, MessageCatalog::m300, "%2", " in X");
    Diagnostics::error(0, MessageCatalog::m750, 42);
    // The cast selects the Name argument, since a bare nullptr has no such type. A null name is
    // written as "null".
    Diagnostics::error(0, MessageCatalog::m750, static_cast<const Name*>(nullptr));
    Diagnostics::warning(0, MessageCatalog::m368, "f()", " in C");
    EXPECT_EQ(reporter.lines,
              (std::vector<std::string>{
                  "E304@7171:reference to m() is ambiguous; both A.m() and B.m() match",
                  "E300@0: in X not found%2",
                  "E750@0:initialization error: 42",
                  "E750@0:initialization error: null",
                  "W368@0:f() in C has been deprecated",
              }));
}

TEST_F(DiagnosticsTest, TheHundredAndFirstErrorAndWarningAreDropped) {
    for (int i = 0; i < 105; ++i) Diagnostics::error(i, MessageCatalog::m100);
    // Warnings have a limit of their own: 100 still get through although the errors have already
    // used up theirs.
    for (int i = 0; i < 103; ++i) Diagnostics::warning(i, MessageCatalog::m550);
    EXPECT_EQ(reporter.errors, 100);
    EXPECT_EQ(reporter.warnings, 100);
    // The loop index is the position, so "@99" in the hundredth place shows that the first 100
    // errors are kept and the later ones dropped.
    EXPECT_EQ(reporter.lines[99], "E100@99:illegal character");
    EXPECT_EQ(reporter.lines.size(), 200u);
}

TEST_F(DiagnosticsTest, NowarnDropsWarningsButNotErrors) {
    CompilerContext::instance().options.nowarn = true;
    Diagnostics::warning(1, MessageCatalog::m550);
    Diagnostics::error(1, MessageCatalog::m100);
    EXPECT_EQ(reporter.warnings, 0);
    EXPECT_EQ(reporter.errors, 1);
}

TEST_F(DiagnosticsTest, SilentDropsEverythingAndSetReporterClearsIt) {
    Diagnostics::silent = true;
    Diagnostics::error(1, MessageCatalog::m100);
    Diagnostics::warning(1, MessageCatalog::m550);
    EXPECT_TRUE(reporter.lines.empty());
    // Setting a reporter clears the silence even when it is the same one as before.
    Diagnostics::setReporter(&reporter);
    EXPECT_FALSE(Diagnostics::silent);
    Diagnostics::error(1, MessageCatalog::m100);
    // One error, not two: what was reported during the silence is dropped, not held back for
    // later.
    EXPECT_EQ(reporter.errors, 1);
}

TEST_F(DiagnosticsTest, PrintGoesToTheReporterAndCurrentSourceIsPassedAlong) {
    Diagnostics::print("[parsing ");
    Diagnostics::println("A.java]");
    EXPECT_EQ(reporter.out, "[parsing A.java]\n");
    // The call answers the source that was current before it, expected to be none here.
    EXPECT_EQ(Diagnostics::setCurrentSource(nullptr), nullptr);
}

}  // namespace
}  // namespace kavo
