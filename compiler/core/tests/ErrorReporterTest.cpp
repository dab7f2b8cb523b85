// Tests of the console reporter: line format, echoed line and caret, line ends, cache, prompt.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "CompilerFault.h"
#include "Console.h"
#include "Diagnostics.h"
#include "ErrorReporter.h"
#include "FileEntry.h"
#include "MessageCatalog.h"
#include "SourcePosition.h"

namespace kavo {
namespace {

// Writes the bytes to a file in the working directory, replacing an earlier one, and answers its
// entry. Binary mode matters because the tests count CR and LF themselves. The unnamed stream
// closes at the end of its statement, so the file is complete before anyone reads it.
StoreRef sourceFile(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
    return FileEntry::make(name);
}

int32_t at(int32_t line, int32_t column) {
    return SourcePosition::make(line, column);
}

class ErrorReporterTest : public ::testing::Test {
  protected:
    void SetUp() override { Console::captureOutput(&out); }
    void TearDown() override {
        // Capture, input and prompt are global settings. They must be let go here because they may
        // point to strings that end with the test.
        Console::captureOutput(nullptr);
        Console::feedInput(nullptr);
        ErrorReporter::promptEnabled = false;
        Diagnostics::setReporter(nullptr);
    }
    std::string out;
};

TEST_F(ErrorReporterTest, LineFormatEchoAndCaretUnderATab) {
    StoreRef src = sourceFile("reporter_tab.java", "class A {\n  int x;\n\tint y = #;\n}\n");
    ErrorReporter reporter(std::nullopt);
    reporter.error(src, at(3, 5), *MessageCatalog::m100);
    // The caret line copies the tab and puts blanks under the other characters: one tab and three
    // blanks fill four columns, so the caret stands in column 5 however wide a tab is shown.
    EXPECT_EQ(out, src->toString() + ":3: error #100: illegal character\n\tint y = #;\n\t   ^\n");
    EXPECT_EQ(reporter.errorCount(), 1);
    EXPECT_EQ(reporter.warningCount(), 0);
}

TEST_F(ErrorReporterTest, WithoutPositionOrSourceOnlyTheMessageLine) {
    StoreRef src = sourceFile("reporter_nopos.java", "class A {}\n");
    ErrorReporter reporter(std::nullopt);
    // The three calls lack both source and position, then the position, then the source. Place and
    // echo need both, so only the message line is printed each time.
    reporter.warning(nullptr, 0, *MessageCatalog::m369);
    reporter.error(src, 0, *MessageCatalog::m750);
    reporter.error(nullptr, at(1, 1), *MessageCatalog::m100);
    // The %1 stays because the reporter prints the text as it gets it. Filling in arguments is
    // done by Diagnostics beforehand.
    EXPECT_EQ(out,
              "warning #369: There have been deprecation warnings. Please consult the "
              "documentation for a better alternative\n"
              "error #750: initialization error: %1\n"
              "error #100: illegal character\n");
    EXPECT_EQ(reporter.warningCount(), 1);
    EXPECT_EQ(reporter.errorCount(), 2);
}

TEST_F(ErrorReporterTest, EveryLineEndCountsOnceAndTheCacheResumesOrRestarts) {
    // Lines: "one" CRLF, "two" CR, "three" LF, "four" FF, "five" LF, "six" (no end).
    StoreRef src = sourceFile("reporter_ends.java", "one\r\ntwo\rthree\nfour\ffive\nsix");
    ErrorReporter reporter(std::nullopt);
    const std::pair<int32_t, const char*> cases[] = {
        {5, "five"}, {2, "two"},   {4, "four"}, {6, "six"},
        {1, "one"},  {3, "three"}, {9, "six"},  // fewer lines than asked: the last line scanned
    };
    // The lines are asked out of order on purpose. A later line, as from 2 to 4, can be reached by
    // reading on, while an earlier one, as from 5 to 2, needs a new start. Either way the same
    // text must come out.
    for (const auto& [line, text] : cases) {
        out.clear();
        reporter.printSourceLine(src, line, 2);
        EXPECT_EQ(out, std::string(text) + "\n ^\n") << line;
    }
}

TEST_F(ErrorReporterTest, CaretBeyondTheLineIsPaddedWithBlanks) {
    StoreRef src = sourceFile("reporter_short.java", "\tx\n");
    ErrorReporter reporter(std::nullopt);
    // Column 6 lies beyond the two characters of the line. The tab is copied, a blank stands for
    // x, and three more blanks lead up to the caret.
    reporter.printSourceLine(src, 1, 6);
    EXPECT_EQ(out, "\tx\n\t    ^\n");
}

TEST_F(ErrorReporterTest, UnreadableSourceStillPrintsTheErrorLine) {
    StoreRef missing = FileEntry::make("reporter_no_such_file.java");
    ErrorReporter reporter(std::nullopt);
    // Making an entry for a missing file is no error. The failed read costs only the echoed line,
    // and the error is still printed and counted.
    reporter.error(missing, at(2, 1), *MessageCatalog::m100);
    EXPECT_EQ(out, missing->toString() + ":2: error #100: illegal character\n");
    EXPECT_EQ(reporter.errorCount(), 1);
}

TEST_F(ErrorReporterTest, EncodedSourceIsEchoedAsEscapedAscii) {
    StoreRef src = sourceFile("reporter_utf8.java", "String s = \"caf\xC3\xA9\" #;\n");
    ErrorReporter reporter(std::string("UTF8"));
    reporter.printSourceLine(src, 1, 3);
    // The bytes C3 A9 are one character in UTF-8, U+00E9, so one escape appears and not two.
    EXPECT_EQ(out, "String s = \"caf\\u00e9\" #;\n  ^\n");
}

TEST_F(ErrorReporterTest, ThroughDiagnosticsWithArgumentsAndLimits) {
    StoreRef src = sourceFile("reporter_diag.java", "a\nb\n");
    ErrorReporter reporter(std::nullopt);
    Diagnostics::setReporter(&reporter);
    Diagnostics::setCurrentSource(src);
    // The empty second argument removes the %2 marker from the text.
    Diagnostics::error(at(2, 1), MessageCatalog::m300, "class Foo", "");
    EXPECT_EQ(out, src->toString() + ":2: error #300: class Foo not found\nb\n^\n");
    // The error above counts towards the limit too, so 99 of these 120 get through.
    for (int i = 0; i < 120; ++i) Diagnostics::error(0, MessageCatalog::m100);
    EXPECT_EQ(reporter.errorCount(), 100);
}

TEST_F(ErrorReporterTest, PromptResumesAbortsOrFailsAtTheEndOfInput) {
    ErrorReporter::promptEnabled = true;
    struct Case {
        std::string input;
        const char* fault;  // null: the run goes on
    } cases[] = {
        {"x\nr\n", nullptr}, {"R", nullptr},           {"\nA\n", "user abort"},
        {"a", "user abort"}, {"", "input read error"}, {"zzz", "input read error"},
    };
    for (const auto& c : cases) {
        // A new reporter for each case, so the count starts from zero.
        ErrorReporter reporter(std::nullopt);
        out.clear();
        // The console is given the address of the string, which must therefore outlive the
        // reading. It stays in the table for the whole loop.
        Console::feedInput(&c.input);
        if (c.fault == nullptr) {
            EXPECT_NO_THROW(reporter.error(nullptr, 0, *MessageCatalog::m100)) << c.input;
        } else {
            try {
                reporter.error(nullptr, 0, *MessageCatalog::m100);
                ADD_FAILURE() << "no fault for " << c.input;
            } catch (const CompilerFault& f) {
                EXPECT_STREQ(f.what(), c.fault);
            }
        }
        // The prompt appears once, even when several characters are skipped: "zzz" is read to its
        // end and then fails as input that ran out. Letters count in either case.
        EXPECT_EQ(out, "error #100: illegal character\nR)esume, A)bort>\n");
        // The error is counted also when the prompt ends in a fault.
        EXPECT_EQ(reporter.errorCount(), 1);
    }
}

}  // namespace
}  // namespace kavo
