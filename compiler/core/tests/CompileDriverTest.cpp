// Tests of the compile driver and the compilation unit: source failures, the initialisation
// error, compile on demand before the environment exists, results, local class names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "ClassSymbol.h"
#include "CompileDriver.h"
#include "Console.h"
#include "FileEntry.h"
#include "HostSystem.h"
#include "Name.h"
#include "RecompileFault.h"
#include "Scope.h"
#include "StoreBase.h"
#include "tests/CompilerWorld.h"

namespace kavo {
namespace {

using test::CompilerWorld;
using test::Mark;
using test::MarkingReporter;

// Runs the compile driver on small sources written to disk and compares the diagnostics, the
// results and the state left in the compiler context. The fixture gives each test a fresh compiler
// world, points the driver at the generated class library and collects reports as marks of
// severity, number and position. Most tests go through compile, which sets the reporter itself;
// those that call the driver, the class-file manager or a unit directly set the reporter first
// when they expect to read marks. Without the class library the tests are skipped.
class CompileDriverTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The skip returns from SetUp at once, so world stays null and the test body does not run.
        // TearDown still runs, and resetting a null pointer does nothing.
        if (!CompilerWorld::haveLibrary()) GTEST_SKIP() << "no class library";
        world = std::make_unique<CompilerWorld>();
        CompilerWorld::context().options.quiet = true;
        // Registers the fixture's driver with the stores, so that a class found only as source can
        // be compiled while a class file is being looked for.
        StoreView::compileDriver = &driver;
        driver.setClassPath(CompilerWorld::libraryPath());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { world.reset(); }

    // A source file of the test's own directory with the given bytes.
    StoreRef source(const std::string& name, const std::string& text) {
        std::string path = dir + "/" + name;
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before an entry is made for it. Binary mode keeps bytes such as 0xFF and the
        // line ends as given.
        std::ofstream(path, std::ios::binary) << text;
        return FileEntry::make(path);
    }
    std::vector<ClassSymbol*> compile(const std::vector<StoreRef>& sources) {
        return driver.compile(sources, std::make_shared<StoreBase>(), &reporter);
    }

    // Relative to the working directory and not removed afterwards, so files stay from one test to
    // the next. An existing file of the same name is overwritten by source.
    const std::string dir = "compile-driver-test";
    CompileDriver driver;
    MarkingReporter reporter;
    std::unique_ptr<CompilerWorld> world;
};

TEST_F(CompileDriverTest, UnitsWithoutClassesCompileCleanlyWithAResultEach) {
    auto results = compile(
        {source("Empty.java", "// nothing\n"), source("Comment.java", "/* nothing either */")});
    EXPECT_TRUE(reporter.marks.empty()) << reporter.marks.size();
    ASSERT_EQ(results.size(), 2u);
    for (ClassSymbol* r : results) {
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->kind, SymbolKinds::kPackage);
        EXPECT_EQ(r->members->elements(), nullptr);  // no class, no import
    }
    // The environment is built even when no source declares a class.
    EXPECT_TRUE(CompilerWorld::context().built);
    EXPECT_TRUE(CompilerWorld::context().sourceClasses.empty());
}

TEST_F(CompileDriverTest, SourceReadingFailuresGiveNoUnitAndTheOthersStillCompile) {
    // A directory cannot be read as a source; bytes that are no UTF-8 cannot be decoded; an
    // unknown encoding name has no converter.
    std::filesystem::create_directories(dir + "/Dir.java");
    // Results keep the positions of the sources: the unreadable first one leaves a null at index 0
    // and the good one still fills index 1.
    auto results = compile({FileEntry::make(dir + "/Dir.java"), source("Ok.java", "")});
    ASSERT_EQ(reporter.marks.size(), 1u);
    EXPECT_EQ(reporter.marks[0], (Mark{true, 700, 0}));
    EXPECT_EQ(results[0], nullptr);
    EXPECT_NE(results[1], nullptr);

    MarkingReporter malformed;
    // The encoding lives in the context and not in the driver, so it holds for later compiles
    // until it is changed or reset.
    CompilerWorld::context().sourceEncoding = "UTF8";
    // The hex escape ends at the quote, so the file gets the single byte 0xFF, which occurs in no
    // valid UTF-8 text.
    driver.compile({source("Bad.java", "class A { char c = '\xff'; }\n")},
                   std::make_shared<StoreBase>(), &malformed);
    ASSERT_EQ(malformed.marks.size(), 1u);
    EXPECT_EQ(malformed.marks[0].number, 112);

    MarkingReporter unsupported;
    CompilerWorld::context().sourceEncoding = "NoSuchEncoding";
    driver.compile({source("Ok2.java", "")}, std::make_shared<StoreBase>(), &unsupported);
    CompilerWorld::context().sourceEncoding.reset();
    ASSERT_EQ(unsupported.marks.size(), 1u);
    EXPECT_EQ(unsupported.marks[0].number, 111);
}

TEST_F(CompileDriverTest, AnEmptyClassPathGivesOneInitialisationErrorForAllSources) {
    // Replaces the library path from SetUp, so that the environment cannot find its first class.
    driver.setClassPath({});
    auto results = compile({source("One.java", ""), source("Two.java", "")});
    ASSERT_EQ(reporter.marks.size(), 1u);
    EXPECT_EQ(reporter.marks[0], (Mark{true, 750, 0}));
    // The list still has one slot per source, both null, although the failure is reported once.
    EXPECT_EQ(results, std::vector<ClassSymbol*>(2, nullptr));
    EXPECT_FALSE(CompilerWorld::context().built);
    // The next compile tries again and, with the library back, succeeds.
    driver.setClassPath(CompilerWorld::libraryPath());
    MarkingReporter again;
    driver.compile({source("One.java", "")}, std::make_shared<StoreBase>(), &again);
    EXPECT_TRUE(again.marks.empty());
    EXPECT_TRUE(CompilerWorld::context().built);
}

TEST_F(CompileDriverTest, PrintSearchShowsEveryClassFileProbe) {
    std::string out;
    Console::captureOutput(&out);
    CompilerWorld::context().options.printSearch = true;
    compile({source("Search.java", "")});
    Console::captureOutput(nullptr);
    const std::string sep(1, HostSystem::fileSeparator);
    std::string zip = CompilerWorld::context().classPath[0]->toString();
    // The predefined environment's first class, then one line per class-path entry tried.
    EXPECT_EQ(out.rfind("looking for java" + sep + "lang" + sep + "Object.class\n in " + zip +
                            "\nlooking for ",
                        0),
              0u)
        << out;
    EXPECT_NE(out.find("looking for java" + sep + "lang" + sep + "RuntimeException.class\n"),
              std::string::npos);
    EXPECT_TRUE(reporter.marks.empty());
}

TEST_F(CompileDriverTest, CompileOnDemandBeforeTheEnvironmentIsBuiltIsRefused) {
    // No compile call hands over a reporter here, so it must be set before the driver is asked for
    // the class.
    Diagnostics::setReporter(&reporter);
    StoreRef missing = source("Missing.java", "class Missing {}\n");
    EXPECT_THROW(driver.compileMissingClass(missing), RecompileFault);
    ASSERT_EQ(reporter.marks.size(), 1u);
    EXPECT_EQ(reporter.marks[0].number, 750);
    // The refused source stays the current one after the throw, unlike the successful compile on
    // demand in the next test, which puts the earlier source back.
    EXPECT_EQ(Diagnostics::currentSource(), missing);
}

TEST_F(CompileDriverTest, AClassFoundOnlyAsSourceIsCompiledOnDemand) {
    std::filesystem::create_directories(dir + "/od/p");
    source("od/p/Good.java", "package p;\nclass Good {}\n");
    source("od/p/Bad.java", "package p;\nclass Bad {\n");
    // The directory with the sources goes in front of the library. Package p is its subdirectory,
    // so p.Good is looked for as p/Good below od.
    std::vector<StoreRef> path = {StoreView::make(FileEntry::make(dir + "/od"))};
    for (const StoreRef& e : CompilerWorld::libraryPath()) path.push_back(e);
    driver.setClassPath(path);
    Diagnostics::setReporter(&reporter);
    // Must come before the first getClass of a source, because compile on demand is refused while
    // the environment is unbuilt.
    CompilerWorld::context().buildEnvironment();
    StoreRef before = Diagnostics::currentSource();
    ClassFileManager& manager = *CompilerWorld::context().classFileManager;

    // The source is parsed, declared and completed; the class-file search answers the
    // placeholder and reads nothing.
    ClassSymbol* good = manager.getClass(Name::intern(u"p.Good"));
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(good->fullName(), Name::intern(u"p.Good"));
    EXPECT_TRUE(reporter.marks.empty());
    EXPECT_EQ(Diagnostics::currentSource(), before);

    // A source with errors ends the compile on demand with RecompileFault.
    EXPECT_THROW(manager.getClass(Name::intern(u"p.Bad")), RecompileFault);
    ASSERT_EQ(reporter.marks.size(), 1u);
    EXPECT_EQ(reporter.marks[0].number, 200);
}

TEST_F(CompileDriverTest, EvaluationReportsAFailedStartAndClearsItsMode) {
    StoreRef where = source("Eval.java", "");
    auto output = std::make_shared<StoreBase>();
    driver.setClassPath({});
    // A failed start comes back as the text of the result and is not thrown to the caller.
    EXPECT_EQ(driver.evaluateExpression("p", "E", "1 + 2", where, 1, output),
              std::optional<std::string>("compiler initialization error"));
    // The mode must be cleared on the failure path too, or the next build of the environment would
    // ask for the evaluator interface.
    EXPECT_FALSE(CompilerWorld::context().options.evaluating);
    EXPECT_FALSE(CompilerWorld::context().built);
}

TEST_F(CompileDriverTest, CompletingAUnitTwiceDoesNothingTheSecondTime) {
    Diagnostics::setReporter(&reporter);
    CompilerWorld::context().buildEnvironment();
    CompilationUnitNode* unit = driver.parseSource(source("Twice.java", ""));
    ASSERT_NE(unit, nullptr);
    // The order matters: enterClasses sets the unit's package, and enterMembers then fills the
    // on-demand scope.
    unit->enterClasses();
    EXPECT_EQ(unit->packageSymbol, CompilerWorld::context().rootPackage);
    EXPECT_EQ(unit->position, 0);
    unit->enterMembers();
    // java.lang is imported on demand, each class once.
    Symbol* string = unit->onDemandScope->lookup(Name::intern(u"String"));
    // A lookup hit has its scope set, while an entry with a null scope means that nothing more was
    // found. String is therefore present, and has no second entry behind it.
    ASSERT_NE(string->scope, nullptr);
    EXPECT_EQ(string->nextSameName()->scope, nullptr);
    Symbol* first = unit->onDemandScope->elements();
    unit->enterMembers();
    // elements answers the newest entry, so an unchanged head shows that the second call entered
    // nothing.
    EXPECT_EQ(unit->onDemandScope->elements(), first);
    EXPECT_TRUE(reporter.marks.empty());
}

TEST_F(CompileDriverTest, LocalAndAnonymousClassesAreNumberedPerUnit) {
    CompilationUnitNode unit(std::vector<TreeNode*>{}, source("Names.java", ""));
    ClassSymbol* p =
        ClassSymbol::newPackageSymbol(Name::intern(u"p"), CompilerWorld::context().rootPackage);
    ClassSymbol* a = ClassSymbol::newClassSymbol(0, Name::intern(u"A"), p);
    // Two counts run side by side. The named classes B and C take 1 and 2 from one, while
    // nextClassNumber starts at 1 in the other. A name that is itself a number is appended without
    // using up the first count, which is why D gets 3 below.
    EXPECT_EQ(unit.localClassName(Name::intern(u"B"), a), Name::intern(u"p.A$1$B"));
    EXPECT_EQ(unit.localClassName(Name::intern(u"C"), a), Name::intern(u"p.A$2$C"));
    Name* first = unit.nextClassNumber();
    EXPECT_EQ(first, Name::intern(u"1"));
    EXPECT_EQ(unit.localClassName(first, a), Name::intern(u"p.A$1"));
    EXPECT_EQ(unit.localClassName(unit.nextClassNumber(), a), Name::intern(u"p.A$2"));
    // A class inside a member class is still named after the outermost class.
    ClassSymbol* inner = ClassSymbol::newClassSymbol(0, Name::intern(u"In"), a);
    EXPECT_EQ(unit.localClassName(Name::intern(u"D"), inner), Name::intern(u"p.A$3$D"));
}

}  // namespace
}  // namespace kavo
