// ClassFileLimitsTest: sources that pass a limit of the class-file format (constant pool, local
// slots, parameter words, array dimensions) get error 701 naming the limit and leave no class
// file; sources just inside the limits compile to class files the JVM loads under -Xverify:all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>

#include "../../core/tests/TestDirectory.h"
#include "CompileDriver.h"
#include "FileEntry.h"
#include "StoreView.h"
#include "tests/CompilerWorld.h"

namespace kavo::test {
namespace {

// Generates Java sources at or past a size limit from a table of cases and compiles each in a
// temporary directory. A refused case must end in a single error and no class file; an accepted
// one must compile without marks and then run under java. Bodies are functions, so their large
// texts are built when a case runs and not when the table is initialised.
std::string repeat(int n, const std::function<std::string(int)>& piece) {
    std::string s;
    for (int i = 0; i < n; i++) s += piece(i);
    return s;
}

// A long fills two parameter words and an int one, so longParams(127, 1) is 127 * 2 + 1 = 255
// words. The test for an empty string keeps a comma from leading the list, even when longs is 0.
std::string longParams(int longs, int ints) {
    std::string s;
    for (int i = 0; i < longs; i++) s += (s.empty() ? "" : ", ") + ("long p" + std::to_string(i));
    for (int i = 0; i < ints; i++) s += (s.empty() ? "" : ", ") + ("int q" + std::to_string(i));
    return s;
}

std::string brackets(int n, const std::string& one) {
    return repeat(n, [&](int) { return one; });
}

const char* kMain = "  public static void main(String[] a) { System.out.println(\"ok\"); }\n";

struct LimitCase {
    // Serves as file name, public class name and test name at once, so it must be a unique Java
    // identifier of letters and digits.
    const char* name;
    std::function<std::string()> body;  // the class body, without main
    const char* refused;                // the text of error 701, or null when the class fits
};

// The limits are 65535 local slots, 255 parameter words and 255 dimensions. 32768 longs need 65536
// slots before this is counted. 127 longs and 2 ints make 256 words, too many even for a static
// method; at the limit an instance method has 254 words plus this, and a static one 254 plus one
// int.
const LimitCase kCases[] = {
    {"PoolByMethods",
     [] { return repeat(34000, [](int i) {
              // Each method brings a new name and a new constant, since values from 100000 up are
              // too large for sipush and come from the pool: 2 * 34000 = 68000 entries, past
              // 65535.
              return "  int m" + std::to_string(i) + "() { return " + std::to_string(100000 + i) +
                     "; }\n";
          }); },
     "constant pool size exceeded"},
    {"PoolByConstants",
     [] { return repeat(35000, [](int i) {
              // A field adds its name and its constant value, so 35000 fields need at least 70000
              // entries.
              return "  static final int C" + std::to_string(i) + " = " +
                     std::to_string(100000 + i) + ";\n";
          }); },
     "constant pool size exceeded"},
    {"LocalSlots",
     [] { return "  void m() {\n" +
                 repeat(32768, [](int i) { return "    long a" + std::to_string(i) + ";\n"; }) +
                 "    a0 = 1;\n  }\n"; },
     "number of local variables of m exceeded"},
    {"InstanceParameterWords", [] { return "  void m(" + longParams(127, 2) + ") { }\n"; },
     "number of parameters of m exceeded"},
    {"StaticParameterWords", [] { return "  static void m(" + longParams(127, 2) + ") { }\n"; },
     "number of parameters of m exceeded"},
    {"ParameterWordsAtLimit",
     [] { return "  void m(" + longParams(127, 0) + ") { }\n  static void s(" +
                 longParams(127, 1) + ") { }\n"; },
     nullptr},
    {"CastDimensions",
     [] { return "  Object f(Object o) { return (int" + brackets(256, "[]") + ") o; }\n"; },
     "array dimensions exceeded"},
    {"NewArrayDimensions",
     [] { return "  Object f() { return new int" + brackets(256, "[1]") + "; }\n"; },
     "array dimensions exceeded"},
    {"FieldDimensions", [] { return "  Object" + brackets(256, "[]") + " f;\n"; },
     "array dimensions exceeded"},
    {"DimensionsAtLimit",
     [] { return "  int" + brackets(255, "[]") + " f;\n  Object g(Object o) { return (int" +
                 brackets(255, "[]") + ") o; }\n  Object h() { return new int" +
                 brackets(255, "[1]") + "; }\n"; },
     nullptr},
};

// Found by googletest through the argument's namespace, so a failing case is shown by its name
// instead of its raw bytes.
void PrintTo(const LimitCase& c, std::ostream* os) {
    *os << c.name;
}

class ClassFileLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(ClassFileLimits, RefusedWith701OrLoadedByTheJvm) {
    if (!CompilerWorld::haveLibrary()) GTEST_SKIP() << "no class library";
    const LimitCase& c = GetParam();
    TestDirectory dir;
    const std::string source = dir.write(std::string(c.name) + ".java",
                                         "public class " + std::string(c.name) + " {\n" +
                                             c.body() + kMain + "}\n");
    MarkingReporter reporter;
    {
        // The world and the driver end with this block, while the reporter and the directory are
        // declared outside because the checks below still read them.
        CompilerWorld world;
        CompilerWorld::context().options.quiet = true;
        CompileDriver driver;
        StoreView::compileDriver = &driver;
        driver.setClassPath(CompilerWorld::libraryPath());
        driver.compile({FileEntry::make(source)}, FileEntry::make(dir.path), &reporter);
    }
    const bool written = std::filesystem::exists(dir.file(std::string(c.name) + ".class"));
    if (c.refused) {
        // Stops the test on a mismatch, because the first text is read right after it.
        ASSERT_EQ(reporter.marks, (std::vector<Mark>{{true, 701, 1}})) << reporter.printed;
        std::string text(reporter.texts[0].begin(), reporter.texts[0].end());
        EXPECT_NE(text.find(c.refused), std::string::npos) << text;
        EXPECT_FALSE(written);
        return;
    }
    ASSERT_TRUE(reporter.marks.empty()) << reporter.printed;
    ASSERT_TRUE(written);
    // Asked only after the compile checks, so a machine without java still verifies that the class
    // was accepted and written.
    if (std::system("java -version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no java";
    const std::string out = dir.file("run.txt");
    EXPECT_EQ(std::system(("java -Xverify:all -cp " + dir.path + " " + c.name + " > " + out +
                           " 2>&1").c_str()),
              0);
    std::ifstream printed(out);
    std::string line;
    // Both output streams go to this file, so a JVM message printed ahead of "ok" fails the
    // comparison too.
    std::getline(printed, line);
    EXPECT_EQ(line, "ok");
}

INSTANTIATE_TEST_SUITE_P(Limits, ClassFileLimits, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LimitCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace kavo::test
