// ErrorFixtureTest: every tests/data/errors/*.java is compiled in-process against the generated
// class library and must give exactly the diagnostics marked on its lines ("// error NNN",
// "// warning NNN"), no more and no fewer; a fixture whose comment says "// no messages" must
// compile without any diagnostic.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "CompileDriver.h"
#include "Diagnostics.h"
#include "FileEntry.h"
#include "StoreBase.h"
#include "StoreView.h"
#include "tests/CompilerWorld.h"

namespace kavo::test {

namespace {

const std::string kErrorsDir = std::string(KAVO_TEST_DATA) + "/errors";

std::string describe(const std::vector<Mark>& marks) {
    std::ostringstream out;
    for (const Mark& m : marks)
        out << "  line " << m.line << ": " << (m.isError ? "error " : "warning ") << m.number
            << "\n";
    return marks.empty() ? "  (none)\n" : out.str();
}

// What a fixture expects: the marks on its lines (every "error NNN" or "warning NNN" after
// "//"), and whether a comment states that it compiles clean ("// no messages"). The marks of a
// comment that starts with "unplaced:" name diagnostics without a source position (line 0), such
// as the deprecation summary at the end of a compile.
struct Expectation {
    std::vector<Mark> marks;
    bool clean = false;
};

Expectation expectedMarks(const std::string& path) {
    Expectation expected;
    std::ifstream in(path);
    std::string text;
    static const std::regex mark(R"((error|warning)\s+(\d+))");
    static const std::regex clean(R"(^\s*no messages\b)");
    static const std::regex unplaced(R"(^\s*unplaced:)");
    for (int line = 1; std::getline(in, text); ++line) {
        size_t comment = text.find("//");
        if (comment == std::string::npos) continue;
        std::string tail = text.substr(comment + 2);
        if (std::regex_search(tail, clean)) expected.clean = true;
        const int at = std::regex_search(tail, unplaced) ? 0 : line;
        for (std::sregex_iterator it(tail.begin(), tail.end(), mark), end; it != end; ++it)
            expected.marks.push_back({(*it)[1] == "error", std::stoi((*it)[2]), at});
    }
    std::sort(expected.marks.begin(), expected.marks.end());
    return expected;
}

std::vector<std::string> fixtureNames() {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(kErrorsDir, ec))
        if (entry.path().extension() == ".java") names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// Compiles one source in a fresh compiler world (environment, class table, class-file manager)
// with the generated class library as class path; answers the recorded diagnostics.
class ErrorFixture : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        if (!CompilerWorld::haveLibrary()) GTEST_SKIP() << "no class library";
        world = std::make_unique<CompilerWorld>();
        CompilerWorld::context().options.quiet = true;
        StoreView::compileDriver = &driver;
        // As on the command line in the fixtures' folder: the library, then the folder itself.
        std::vector<StoreRef> classPath = CompilerWorld::libraryPath();
        classPath.push_back(StoreView::make(FileEntry::make(kErrorsDir)));
        driver.setClassPath(classPath);
        driver.setSourceRoot(StoreView::make(FileEntry::make(kErrorsDir)));
    }

    void TearDown() override { world.reset(); }

    std::vector<Mark> compile(const std::string& path) {
        MarkingReporter reporter;
        driver.compile({FileEntry::make(path)}, std::make_shared<StoreBase>(), &reporter);
        std::sort(reporter.marks.begin(), reporter.marks.end());
        return reporter.marks;
    }

    CompileDriver driver;
    std::unique_ptr<CompilerWorld> world;
};

TEST_P(ErrorFixture, GivesExactlyTheMarkedDiagnostics) {
    std::string path = kErrorsDir + "/" + GetParam();
    Expectation expectation = expectedMarks(path);
    const std::vector<Mark>& expected = expectation.marks;
    // A fixture says what it expects: marks, or that it compiles clean; never both, never neither.
    ASSERT_NE(expected.empty(), !expectation.clean)
        << GetParam()
        << (expectation.clean ? " says \"no messages\" but marks diagnostics"
                              : " marks no diagnostic and does not say \"no messages\"");
    std::vector<Mark> got = compile(path);
    EXPECT_EQ(got, expected) << GetParam() << "\nexpected:\n"
                             << describe(expected) << "got:\n"
                             << describe(got);
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ErrorFixture);
INSTANTIATE_TEST_SUITE_P(Errors, ErrorFixture, ::testing::ValuesIn(fixtureNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param.substr(0, info.param.size() - 5);
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace kavo::test
