// Tests of CompilerMain: wildcard matching and expansion, totals, the option walk, internal errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "CompilerContext.h"
#include "CompilerMain.h"
#include "Console.h"
#include "ErrorReporter.h"
#include "HostSystem.h"
#include "Name.h"
#include "tests/CompilerWorld.h"

namespace kavo {
namespace {

// Exercises the command line front end, from its small helpers up to whole runs of main. The
// helper tests call wildcard matching, expansion, the printing of totals and the internal error
// handler directly. The OptionWalk tests run main in a compiler world of their own, capture the
// console, and compare the exit status, the printed text and the options left in the context.
// Source files are written to the working directory, and tests that need a working compile put the
// class library in front of their arguments.
TEST(CompilerMain, MatchWildcard) {
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    } cases[] = {
        {"a.java", "*.JAVA", true},
        {"ab", "a*b", true},
        {"axxb", "a*b", true},
        {"axxc", "a*b", false},
        {"", "?", false},
        {"a", "?", true},
        {"", "*", true},
        {"", "", true},
        {"a", "", false},
        {"B.java", "?.java", true},
        {"BC.java", "?.java", false},
        {"x.java", "*.*", true},
        {"abc", "a**c", true},
        {"abc", "*c*", true},
        {"abc", "*d*", false},
    };
    // Matching ignores case. A star may take nothing, as in "ab" against "a*b", or several
    // characters, as in "axxb", and a question mark takes exactly one, so "?" does not match the
    // empty name.
    for (const auto& c : cases) {
        EXPECT_EQ(CompilerMain::matchWildcard(c.name, 0, c.pattern, 0), c.matches)
            << c.name << " ~ " << c.pattern;
    }
}

TEST(CompilerMain, HasWildcard) {
    EXPECT_TRUE(CompilerMain::hasWildcard("*.java"));
    EXPECT_TRUE(CompilerMain::hasWildcard("src/?.java"));
    // An argument that begins with a dash counts as an option and is not expanded, even with a
    // star in it.
    EXPECT_FALSE(CompilerMain::hasWildcard("-*"));
    EXPECT_FALSE(CompilerMain::hasWildcard(""));
    EXPECT_FALSE(CompilerMain::hasWildcard("A.java"));
}

TEST(CompilerMain, ExpandWildcardsKeepsOrderAndDropsWhatMatchesNothing) {
    namespace fs = std::filesystem;
    fs::create_directories("wild");
    for (const char* n : {"One.java", "two.JAVA", "three.txt"})
        std::ofstream("wild/" + std::string(n));
    const std::string sep(1, HostSystem::fileSeparator);
    std::vector<std::string> args = {"-d",
                                     "out",
                                     "wild" + sep + "*.java",
                                     "wild" + sep + "*.none",
                                     "X.java",
                                     "nodir" + sep + "*.java"};
    for (int i = 0; i < 5; ++i) args.push_back("extra" + std::to_string(i));  // grows the array
    std::vector<std::string> got = CompilerMain::expandWildcards(args);
    // Eleven arguments go in. The first pattern becomes two files, which adds one, and the two
    // patterns without a match vanish, which leaves 11 + 1 - 2 = 10.
    ASSERT_EQ(got.size(), 10u);
    EXPECT_EQ(got[0], "-d");
    EXPECT_EQ(got[1], "out");
    std::vector<std::string> matched = {got[2], got[3]};
    // Sorted because a directory may list its files in any order; the test fixes just their place
    // between "out" and "X.java".
    std::sort(matched.begin(), matched.end());
    EXPECT_EQ(matched,
              (std::vector<std::string>{"wild" + sep + "One.java", "wild" + sep + "two.JAVA"}));
    EXPECT_EQ(got[4], "X.java");
    EXPECT_EQ(got[9], "extra4");
}

TEST(CompilerMain, PrintCount) {
    std::string out;
    Console::captureOutput(&out);
    // A count of zero prints nothing, so the expected text starts with the line for one error.
    CompilerMain::printCount("error", 0);
    CompilerMain::printCount("error", 1);
    CompilerMain::printCount("error", 2);
    CompilerMain::printCount("warning", 100);
    Console::captureOutput(nullptr);
    EXPECT_EQ(out, "1 error\n2 errors\n100 warnings\n");
}

TEST(CompilerMain, InternalErrorHandlerFlushesAndPrintsTheFault) {
    std::string out;
    Console::captureOutput(&out);
    // Left without a line end on purpose: the handler must finish this line before its own
    // message, which gives the first of the two line breaks in the expected text.
    Console::print("partial");
    int status = CompilerMain::internalErrorHandler("user abort");
    Console::captureOutput(nullptr);
    EXPECT_EQ(out, "partial\n\nCompiler internal error.\nuser abort\n");
    EXPECT_EQ(status, CompilerMain::kInternalErrorStatus);
    // Scripts can tell an internal error from success and from ordinary compile errors, so the
    // three statuses must stay different.
    EXPECT_NE(status, 0);
    EXPECT_NE(status, CompilerMain::kErrorStatus);
}

class OptionWalk : public ::testing::Test {
  protected:
    // Each run builds the predefined environment from the generated class library, in a
    // compiler world of its own; the unit declares no class, so nothing is written.
    void SetUp() override {
        if (!test::CompilerWorld::haveLibrary()) GTEST_SKIP() << "no class library";
        std::ofstream("Walk.java") << "// declares nothing\n";
        // The capture holds the address of the fixture's string, so it must be ended before the
        // fixture is destroyed.
        Console::captureOutput(&out);
        world = std::make_unique<test::CompilerWorld>();
    }
    void TearDown() override {
        // Runs after a skipped SetUp as well. The encoding and the prompt switch are put back by
        // hand, so that a value set by one run does not reach the next test.
        Console::captureOutput(nullptr);
        world.reset();
        CompilerContext::instance().sourceEncoding.reset();
        ErrorReporter::promptEnabled = false;
    }
    // The arguments after a class path of the generated class library.
    static std::vector<std::string> withLibrary(std::vector<std::string> args) {
        // Inserted in front so that the arguments under test keep their order and still come last.
        // The path of the library is a macro that the build must define.
        args.insert(args.begin(), {"-classpath", KAVO_CLASSES_ZIP});
        return args;
    }
    std::string out;
    std::unique_ptr<test::CompilerWorld> world;
};

TEST_F(OptionWalk, FlagsAndValuesReachTheOptionsRecord) {
    int status = CompilerMain::main(
        withLibrary({"-verbose", "-quiet", "-nowarn", "-obfuscate", "-unsafe", "-g", "-printtree",
                     "-checkvmt", "-printsearch", "-O", "-prompt", "-exclude", "Debug", "-encoding",
                     "Cp1252", "Walk.java"}));
    EXPECT_EQ(status, 0);
    const Options& o = CompilerContext::instance().options;
    // All ten flags are checked in one expression, so a failure does not say which of them is
    // missing.
    EXPECT_TRUE(o.verbose && o.quiet && o.nowarn && o.obfuscate && o.unsafe && o.debugInfo &&
                o.printTree && o.checkVmt && o.printSearch && o.optimize);
    EXPECT_TRUE(ErrorReporter::promptEnabled);
    EXPECT_EQ(o.excludeName, Name::intern(u"Debug"));
    EXPECT_EQ(CompilerContext::instance().sourceEncoding, "Cp1252");
    // With -verbose the run ends with its total time and no totals (no errors, no warnings).
    size_t total = out.rfind("[total ");
    ASSERT_NE(total, std::string::npos) << out;
    EXPECT_TRUE(total == 0 || out[total - 1] == '\n') << out;
    // Taking the last four characters is in range because the text found above is already longer
    // than that.
    EXPECT_EQ(out.substr(out.size() - 4), "ms]\n");
}

TEST_F(OptionWalk, ErrorsGiveTheirDiagnosticsTotalsAndStatusMinusOne) {
    std::ofstream("Broken.java") << "int x;\nint y;\n";
    EXPECT_EQ(CompilerMain::main(withLibrary({"-quiet", "Broken.java", "Walk.java"})),
              CompilerMain::kErrorStatus);
    // One report per bad declaration, the source line with its caret, then the total.
    EXPECT_NE(out.find(":1: error #202: 'class' or 'interface' expected\nint x;\n^\n"),
              std::string::npos)
        << out;
    // The expected ending is nine characters long, counting both line breaks. The total stands at
    // one for the two declarations in Broken.java, and Walk.java adds nothing to it.
    EXPECT_EQ(out.substr(out.size() - 9), "\n1 error\n") << out;
}

TEST_F(OptionWalk, NativeNeedsTheRuntimeClass) {
    // The class library has no native runtime class: one initialisation error, nothing else.
    EXPECT_EQ(CompilerMain::main(withLibrary({"-native", "-quiet", "Walk.java"})),
              CompilerMain::kErrorStatus);
    // The options can still be read after main has returned, even when the run failed.
    EXPECT_TRUE(CompilerContext::instance().options.native);
    const std::string sep(1, HostSystem::fileSeparator);
    // Compared as a whole, so any further message from the failed start would break the test.
    EXPECT_EQ(out, "error #750: initialization error: file tessaly" + sep + "bin" + sep +
                       "runtime.class not found\n1 error\n");
}

TEST_F(OptionWalk, EncodingNullGivesNoneAndALaterOptionWins) {
    EXPECT_EQ(CompilerMain::main(
                  withLibrary({"-quiet", "-encoding", "UTF8", "-encoding", "null", "Walk.java"})),
              0);
    // The word "null" as the value clears the encoding, so the earlier UTF8 has no effect.
    EXPECT_EQ(CompilerContext::instance().sourceEncoding, std::nullopt);
    EXPECT_EQ(
        CompilerMain::main(withLibrary({"-quiet", "-exclude", "A", "-exclude", "B", "Walk.java"})),
        0);
    EXPECT_EQ(CompilerContext::instance().options.excludeName, Name::intern(u"B"));
    // Covers both runs: with -quiet and nothing to report, neither prints a line.
    EXPECT_EQ(out, "");
}

TEST_F(OptionWalk, OutputDirectoryIsCreatedOneLevelDeep) {
    // Removes what an earlier run may have left, so that the directory found afterwards was made
    // by this one.
    std::filesystem::remove_all("walk-out");
    EXPECT_EQ(CompilerMain::main(withLibrary({"-d", "walk-out", "Walk.java"})), 0);
    EXPECT_TRUE(std::filesystem::is_directory("walk-out"));
    const std::string sep(1, HostSystem::fileSeparator);
    // The parent walk-deep is missing, so the nested directory is not made. The status is still 0,
    // because the unit declares no class and nothing has to be written.
    EXPECT_EQ(
        CompilerMain::main(withLibrary({"-d", "walk-deep" + sep + "a" + sep + "b", "Walk.java"})),
        0);
    EXPECT_FALSE(std::filesystem::exists("walk-deep"));
}

TEST_F(OptionWalk, BadCommandLinesStopTheWalk) {
    struct Case {
        std::vector<std::string> args;
        std::string firstLine;
        int status;
    } cases[] = {
        {{}, CompilerMain::kBanner, 0},
        {{"-x", "Walk.java"}, "unrecognized option: -x", CompilerMain::kErrorStatus},
        {{"Walk.java", "-"}, "unrecognized option: -", CompilerMain::kErrorStatus},
        {{"Walk.java", "Nope.java", "-x"},
         "Source Nope.java does not exist.",
         CompilerMain::kErrorStatus},
        {{"Walk.java", "-classpath"}, CompilerMain::kBanner, CompilerMain::kErrorStatus},
        {{"-nowarn"}, CompilerMain::kBanner, 0},
    };
    // These runs take no library path, since they end in the option walk before any class is
    // needed. The first bad argument decides: after the missing Nope.java, the unknown -x is not
    // reported.
    for (const auto& c : cases) {
        // The capture keeps adding to the same string, so it is emptied before each run.
        out.clear();
        EXPECT_EQ(CompilerMain::main(c.args), c.status) << c.firstLine;
        std::string usage = std::string(CompilerMain::kBanner) + "\n" + CompilerMain::kNotice +
                            "\n" + CompilerMain::kUsage + "\n";
        // A case whose first line is the banner expects the usage text alone; any other first line
        // is a message printed ahead of it. Having no sources gives status 0, while an option
        // without its value gives the error status.
        std::string expected =
            c.firstLine == CompilerMain::kBanner ? usage : c.firstLine + "\n" + usage;
        EXPECT_EQ(out, expected);
    }
}

}  // namespace
}  // namespace kavo
