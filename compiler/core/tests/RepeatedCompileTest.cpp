// One compiler service used for many compilations in one process, as an IDE keeps it: clean
// sources, sources with errors, an edited source compiled again, compiles on demand (one that
// fails) and the debugger's compile of a source follow one another, and each result must be the
// one a fresh compiler gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ByteArrayStore.h"
#include "ClassSymbol.h"
#include "CompileArena.h"
#include "CompileDriver.h"
#include "DeclarationArena.h"
#include "FileEntry.h"
#include "Name.h"
#include "RunArena.h"
#include "Scope.h"
#include "StoreBase.h"
#include "StoreView.h"
#include "tests/CompilerWorld.h"
#include "tests/ServiceFixture.h"

#ifndef _WIN32
#include <sys/wait.h>
#endif

#ifndef KAVO_EVALSUPPORT_DIR
#define KAVO_EVALSUPPORT_DIR ""  // no evaluator support classes built: no evaluations
#endif

namespace kavo {
namespace {

using test::CompilerWorld;
using test::Mark;
using test::MarkingReporter;

// What one compile gave: the diagnostics (sorted) and the result of each source.
struct Outcome {
    std::vector<Mark> marks;
    std::vector<ClassSymbol*> results;
    std::string text;  // every diagnostic as "line: number text", for failure messages
};

// One folder per test, since CTest may run the tests at the same time.
class RepeatedCompileTest : public test::ServiceFixture {
  protected:
    RepeatedCompileTest()
        : ServiceFixture(std::string("repeated-compile-") +
                         ::testing::UnitTest::GetInstance()->current_test_info()->name()) {}

    // Puts the evaluator's support classes first on the class path; false when they were not
    // built.
    bool putEvaluatorSupportOnClassPath() {
        const std::string support = KAVO_EVALSUPPORT_DIR;
        if (support.empty() || !std::filesystem::exists(support + "/tessaly/compiler/loader"))
            return false;
        std::vector<StoreRef> path = driver.getClassPath();
        path.insert(path.begin(), StoreView::make(FileEntry::make(support)));
        driver.setClassPath(path);
        return true;
    }

    Outcome compile(const std::vector<StoreRef>& sources) {
        MarkingReporter reporter;
        Outcome o;
        o.results = driver.compile(sources, FileEntry::make(dir + "/out"), &reporter);
        o.marks = reporter.marks;
        o.text = diagnosticText(reporter);
        std::sort(o.marks.begin(), o.marks.end());
        return o;
    }

    // The class file written for `name` into the output directory: its bytes, empty if none.
    std::string classFile(const std::string& name) {
        std::ifstream in(dir + "/out/" + name + ".class", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The class names a result declares, in source order.
    static std::vector<std::string> declared(ClassSymbol* result) {
        std::vector<std::string> names;
        if (!result) return names;
        for (Symbol* s = result->members->elements(); s; s = s->nextInScope)
            if (s->kind == SymbolKinds::kClass) names.insert(names.begin(), s->name->str());
        return names;
    }
};

const char* const kCounterOne =
    "import java.util.Vector;\n"
    "public class Counter {\n"
    "    private Vector items = new Vector();\n"
    "    public int add(Object o) { items.addElement(o); return items.size(); }\n"
    "}\n";

// The same file after an edit: another library class, another member.
const char* const kCounterTwo =
    "import java.util.Hashtable;\n"
    "public class Counter {\n"
    "    private Hashtable items = new Hashtable();\n"
    "    public int add(Object o) { items.put(o, o); return items.size(); }\n"
    "    public String version() { return \"two\"; }\n"
    "}\n";

TEST_F(RepeatedCompileTest, EachCompileOfOneServiceGivesWhatAFreshCompilerGives) {
    // 1. A clean source against library classes.
    StoreRef counter = source("Counter.java", kCounterOne);
    Outcome first = compile({counter});
    EXPECT_EQ(first.marks, std::vector<Mark>{}) << first.text;
    ASSERT_EQ(first.results.size(), 1u);
    EXPECT_EQ(declared(first.results[0]), std::vector<std::string>{"Counter"});
    std::string counterOne = classFile("Counter");
    ASSERT_EQ(counterOne.rfind("\xCA\xFE\xBA\xBE", 0), 0u);

    // 2. Errors, of checking and of syntax: one each, and nothing generated.
    const std::vector<Mark> checkErrors = {{true, 300, 2}};
    Outcome broken = compile({source("Broken.java",
                                     "class Broken {\n"
                                     "    int f() { return missing; } // error 300\n"
                                     "}\n")});
    EXPECT_EQ(broken.marks, checkErrors) << broken.text;
    EXPECT_EQ(classFile("Broken"), "");
    Outcome syntax = compile({source("Syntax.java", "class Syntax {\n    int x = ;\n}\n")});
    ASSERT_EQ(syntax.marks.size(), 1u);
    EXPECT_TRUE(syntax.marks[0].isError);
    EXPECT_EQ(syntax.marks[0].line, 2);
    EXPECT_EQ(classFile("Syntax"), "");

    // 3. The edited source compiled again: its new members, no complaint of a second Counter.
    source("Counter.java", kCounterTwo);
    Outcome second = compile({counter});
    EXPECT_EQ(second.marks, std::vector<Mark>{}) << second.text;
    EXPECT_EQ(declared(second.results[0]), std::vector<std::string>{"Counter"});
    std::string counterTwo = classFile("Counter");
    EXPECT_NE(counterTwo, counterOne);
    EXPECT_NE(counterTwo.find("Hashtable"), std::string::npos);
    EXPECT_NE(counterTwo.find("version"), std::string::npos);

    // 4. A compile on demand that fails ends its run; the next run is not affected by it.
    source("Bad.java", "class Bad {\n");
    Outcome failed = compile({source("UsesBad.java", "class UsesBad { Bad b; }\n")});
    ASSERT_FALSE(failed.marks.empty());
    EXPECT_EQ(failed.results, std::vector<ClassSymbol*>{nullptr}) << failed.text;
    // The class mended, the same source compiles cleanly and the mended class with it.
    source("Bad.java", "class Bad {\n    int v = 7;\n}\n");
    Outcome mended = compile({source("UsesBad.java", "class UsesBad { Bad b; }\n")});
    EXPECT_EQ(mended.marks, std::vector<Mark>{}) << mended.text;
    EXPECT_EQ(declared(mended.results[0]), std::vector<std::string>{"UsesBad"});
    EXPECT_EQ(classFile("Bad").rfind("\xCA\xFE\xBA\xBE", 0), 0u);

    // 5. A run over two sources: the same error as before, reported again, once; then a
    // source that uses the edited class and a class compiled on demand, neither generated.
    source("Helper.java", "class Helper {\n    static int twice(int i) { return 2 * i; }\n}\n");
    Outcome mixed =
        compile({source("Broken.java",
                        "class Broken {\n"
                        "    int f() { return missing; } // error 300\n"
                        "}\n"),
                 source("Main.java",
                        "public class Main {\n"
                        "    public static void main(String[] args) {\n"
                        "        Counter c = new Counter();\n"
                        "        c.add(\"a\");\n"
                        "        System.out.println(c.add(\"b\") + \" \" + c.version() + \" \"\n"
                        "                           + Helper.twice(21));\n"
                        "    }\n"
                        "}\n")});
    EXPECT_EQ(mixed.marks, checkErrors) << mixed.text;
    ASSERT_EQ(mixed.results.size(), 2u);
    EXPECT_EQ(declared(mixed.results[1]), std::vector<std::string>{"Main"});
    EXPECT_EQ(classFile("Main"), "");  // the run has an error: nothing is generated
    EXPECT_EQ(classFile("Helper"), "");

    // 6. Main edited (a member class now) and compiled without the broken source: everything
    // is generated, the classes the last run met only on demand are compiled on demand again,
    // as a fresh compiler would, and the member class is flattened.
    Outcome last = compile({source("Main.java",
                                   "public class Main {\n"
                                   "    static class Twice {\n"
                                   "        int of(int i) { return Helper.twice(i); }\n"
                                   "    }\n"
                                   "    public static void main(String[] args) {\n"
                                   "        Counter c = new Counter();\n"
                                   "        c.add(\"a\");\n"
                                   "        System.out.println(c.add(\"b\") + \" \" + c.version()"
                                   " + \" \" + new Twice().of(21));\n"
                                   "    }\n"
                                   "}\n")});
    EXPECT_EQ(last.marks, std::vector<Mark>{}) << last.text;
    EXPECT_EQ(declared(last.results[0]), std::vector<std::string>{"Main"});
    ASSERT_EQ(classFile("Main").rfind("\xCA\xFE\xBA\xBE", 0), 0u);
    ASSERT_EQ(classFile("Main$Twice").rfind("\xCA\xFE\xBA\xBE", 0), 0u);
    EXPECT_EQ(classFile("Counter"), counterTwo);
    ASSERT_EQ(classFile("Helper").rfind("\xCA\xFE\xBA\xBE", 0), 0u);

    // The debugger's compile of the edited class between compiles: the parameter at the call.
    Symbol* param =
        driver.compileForEvaluation(FileEntry::make(dir + "/src/Counter.java"), (4 << 10) + 42);
    ASSERT_NE(param, nullptr);
    EXPECT_EQ(param->name->str(), "o");
    EXPECT_EQ(param->owner->name->str(), "add");
    EXPECT_EQ(param->owner->owner->fullName()->str(), "Counter");

    // 7. A source removed since is not found by the next compile, as by a fresh compiler.
    std::filesystem::remove(dir + "/src/Helper.java");
    Outcome removed = compile({source("Again.java",
                                      "class Again {\n"
                                      "    int i = Helper.twice(1); // error 300\n"
                                      "}\n")});
    EXPECT_EQ(removed.marks, checkErrors) << removed.text;

#ifndef _WIN32
    // What the runs wrote together is one program the JVM's strict verifier accepts.
    if (std::system("java -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no java";
    FILE* p = popen(("java -Xverify:all -cp " + dir + "/out Main 2>&1").c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string output;
    char buf[256];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) output.append(buf, n);
    EXPECT_EQ(WEXITSTATUS(pclose(p)), 0) << output;
    EXPECT_EQ(output, "2 two 42\n");
#endif
}

// The memory of one compile (trees, their lists, check contexts, work items) is given back when
// the compile ends, the debugger's compile of a source included: a service that compiles the
// same sources again and again holds none of it between compiles.
TEST_F(RepeatedCompileTest, MemoryOfACompileIsGivenBackWhenItEnds) {
    source("Helper.java", "class Helper {\n    static int twice(int i) { return 2 * i; }\n}\n");
    StoreRef program = source("Program.java",
                              "import java.util.Vector;\n"
                              "public class Program {\n"
                              "    static final int LIMIT = 10;\n"
                              "    class Inner { int v = LIMIT; }\n"
                              "    int run(String[] args) {\n"
                              "        Vector all = new Vector();\n"
                              "        Runnable r = new Runnable() { public void run() {} };\n"
                              "        for (int i = 0; i < LIMIT; i++) {\n"
                              "            try { all.addElement(\"\" + Helper.twice(i)); }\n"
                              "            finally { r.run(); }\n"
                              "        }\n"
                              "        switch (args.length) { case 0: return new Inner().v; }\n"
                              "        return all.size();\n"
                              "    }\n"
                              "}\n");
    StoreRef broken = source("Broken.java",
                             "class Broken {\n"
                             "    final int k = missing; // error 300\n"
                             "    int f() { return k; }\n"
                             "}\n");
    // The arena's use while the broken source is being checked: its trees are there.
    struct ArenaReporter : MarkingReporter {
        size_t bytesAtError = 0;
        void error(const StoreRef& source, int32_t position,
                   const CompilerMessage& message) override {
            bytesAtError = CompileArena::bytesInUse();
            MarkingReporter::error(source, position, message);
        }
    };
    auto round = [&] {
        Outcome clean = compile({program});
        EXPECT_EQ(clean.marks, std::vector<Mark>{}) << clean.text;
        ArenaReporter reporter;
        driver.compile({broken}, FileEntry::make(dir + "/out"), &reporter);
        EXPECT_EQ(reporter.marks.size(), 1u);
        EXPECT_GT(reporter.bytesAtError, 0u);
        Symbol* args = driver.compileForEvaluation(program, (12 << 10) + 17);
        ASSERT_NE(args, nullptr);
        EXPECT_EQ(args->name->str(), "args");
    };
    for (int i = 0; i < 10; ++i) round();
    ASSERT_EQ(classFile("Program$Inner").rfind("\xCA\xFE\xBA\xBE", 0), 0u);
    for (int i = 0; i < 300 && !HasFailure(); ++i) {
        round();
        EXPECT_EQ(CompileArena::bytesInUse(), 0u) << "round " << i;
    }
}

// The program of the long runs: imports on demand and single-type, a member, a local and an
// anonymous class, a warning.
const char* const kLongRunProgram =
    "import java.util.*;\n"
    "import java.io.PrintStream;\n"
    "public class Program {\n"
    "    static final int LIMIT = 10;\n"
    "    private Vector items = new Vector();\n"
    "    class Inner { int v = LIMIT; }\n"
    "    int run(String[] args) {\n"
    "        final int count = args.length;\n"
    "        Hashtable seen = new Hashtable();\n"  // line 9: the evaluations stand here
    "        Runnable r = new Runnable() { public void run() { items.addElement(\"r\"); } };\n"
    "        class Local { int k = count; }\n"
    "        for (int i = 0; i < LIMIT; i++) seen.put(\"\" + i, new Local());\n"
    "        PrintStream out = System.out;\n"
    "        out.println(seen.size() + \" \" + new Inner().v);\n"
    "        return items.size();\n"
    "        items = null; // warning 550\n"
    "    }\n"
    "}\n";

// One service compiles the same sources and evaluates the same expression hundreds of times: the
// last round gives byte for byte the class files, diagnostics and expression class of the first.
TEST_F(RepeatedCompileTest, TheFiveHundredthRoundGivesWhatTheFirstGave) {
    if (!putEvaluatorSupportOnClassPath()) GTEST_SKIP() << "no evaluator support classes";
    StoreRef program = source("Program.java", kLongRunProgram);
    StoreRef broken = source("Broken.java",
                             "import java.util.*;\n"
                             "class Broken {\n"
                             "    Vector v = new Vectr(); // error 300\n"
                             "    int f() { return v.size() + missing; } // error 300\n"
                             "}\n");
    struct Round {
        std::vector<std::pair<std::string, std::string>> classFiles;  // name, bytes
        std::string diagnostics;
        std::optional<std::string> evaluationError;
        std::string expressionClass;
    };
    auto round = [&] {
        Round r;
        std::filesystem::remove_all(dir + "/out");
        std::filesystem::create_directories(dir + "/out");
        Outcome clean = compile({program});
        Outcome failed = compile({broken});
        r.diagnostics = clean.text + "--\n" + failed.text;
        for (const auto& file : std::filesystem::directory_iterator(dir + "/out"))
            r.classFiles.emplace_back(file.path().filename().string(),
                                      classFile(file.path().stem().string()));
        std::sort(r.classFiles.begin(), r.classFiles.end());
        auto output = std::make_shared<ByteArrayStore>("Expr.class");
        r.evaluationError = driver.evaluateExpression(
            "tessaly.compiler.loader", "Expr", "count * LIMIT + args.length", program, 9, output);
        if (auto bytes = output->readAll()) r.expressionClass.assign(bytes->begin(), bytes->end());
        return r;
    };
    const Round first = round();
    EXPECT_EQ(first.diagnostics,
              "16: 550 statement not reachable\n--\n3: 300 class Vectr not found in class Broken\n"
              "4: 300 variable missing not found in class Broken\n");
    ASSERT_EQ(first.classFiles.size(), 4u);
    EXPECT_EQ(first.classFiles[0].first, "Program$1$Local.class");
    EXPECT_EQ(first.evaluationError, std::nullopt);
    ASSERT_EQ(first.expressionClass.rfind("\xCA\xFE\xBA\xBE", 0), 0u);
    for (int i = 2; i < 500 && !HasFailure(); ++i) {
        Round r = round();
        ASSERT_EQ(r.diagnostics, first.diagnostics) << "round " << i;
    }
    const Round last = round();
    EXPECT_EQ(last.diagnostics, first.diagnostics);
    EXPECT_EQ(last.classFiles, first.classFiles);
    EXPECT_EQ(last.evaluationError, first.evaluationError);
    EXPECT_EQ(last.expressionClass, first.expressionClass);
}

// The long-lived memory of a service: the run arena's bytes and the declaration arenas not yet
// given back (bytes and count).
struct HeldMemory {
    size_t runArena = RunArena::bytesAllocated();
    size_t declarations = DeclarationArena::bytesAllocated();
    size_t arenas = DeclarationArena::liveArenas();
    bool operator==(const HeldMemory&) const = default;
};

std::ostream& operator<<(std::ostream& out, const HeldMemory& m) {
    return out << "run arena " << m.runArena << ", declarations " << m.declarations << " in "
               << m.arenas << " arenas";
}

// Rounds of compiles (a clean one that compiles a helper on demand, two with errors) and an
// evaluation: after 2N rounds the service holds exactly what it held after N, since each round
// gives back the declarations of the rounds before it and keeps nothing in the run arena.
TEST_F(RepeatedCompileTest, DeclarationsOfEarlierRoundsAreGivenBack) {
    if (!putEvaluatorSupportOnClassPath()) GTEST_SKIP() << "no evaluator support classes";
    source("Helper.java", "class Helper {\n    static int twice(int i) { return 2 * i; }\n}\n");
    StoreRef program = source("Program.java", kLongRunProgram);
    StoreRef user = source("User.java",
                           "class User extends Program {\n"
                           "    int f() { return Helper.twice(run(new String[0])); }\n"
                           "}\n");
    StoreRef broken = source("Broken.java",
                             "class Broken extends Program {\n"
                             "    int g() { return missing; } // error 300\n"
                             "}\n");
    // Its error comes while its code is generated: the code made before it is never written.
    StoreRef unset = source("Unset.java",
                            "class Unset {\n"
                            "    int g() { return 1; }\n"
                            "    int f() { int k; return k; } // error 553\n"
                            "}\n");
    auto round = [&] {
        Outcome clean = compile({program, user});
        ASSERT_EQ(clean.marks.size(), 1u) << clean.text;  // the warning 550
        Outcome failed = compile({broken});
        ASSERT_EQ(failed.marks.size(), 1u) << failed.text;
        Outcome unassigned = compile({unset});
        ASSERT_EQ(unassigned.marks.size(), 1u) << unassigned.text;
        EXPECT_EQ(classFile("Unset"), "");
        auto output = std::make_shared<ByteArrayStore>("Expr.class");
        ASSERT_EQ(driver.evaluateExpression("tessaly.compiler.loader", "Expr",
                                            "count * LIMIT + args.length", program, 9, output),
                  std::nullopt);
    };
    for (int i = 0; i < 3 && !HasFailure(); ++i) round();
    const int n = 20;
    for (int i = 0; i < n && !HasFailure(); ++i) round();
    const HeldMemory afterN;
    for (int i = 0; i < n && !HasFailure(); ++i) round();
    const HeldMemory after2N;
    EXPECT_EQ(after2N, afterN);
    // Only the arenas of the last rounds are left (a compile's declarations stay while a class
    // of a later compile extends one of its classes).
    EXPECT_LT(after2N.arenas, size_t{n});
}

// A subclass in one source and its superclass in another, compiled together and alone in turn: a
// class compiled alone leaves the other one's members from an earlier compile in use (the
// subclass's member table continues into its superclass's), so that earlier declaration stays
// until both are declared again. Every compile gives what the first gave, and memory stays
// bounded.
TEST_F(RepeatedCompileTest, DeclarationsStillLinkedFromAnotherSourceStay) {
    StoreRef base = source("Base.java",
                           "public class Base {\n"
                           "    protected int v = 1;\n"
                           "    public int get() { return v; }\n"
                           "    public static class Nested { public int w = 2; }\n"
                           "}\n");
    StoreRef sub = source("Sub.java",
                          "public class Sub extends Base {\n"
                          "    int twice() { return get() * 2 + v + new Nested().w; }\n"
                          "}\n");
    StoreRef user = source("User.java",
                           "class User {\n"
                           "    int f(Sub s) { return s.twice() + s.get() + s.v; }\n"
                           "}\n");
    struct Round {
        std::string diagnostics;
        std::vector<std::string> classFiles;
        bool operator==(const Round&) const = default;
    };
    auto round = [&] {
        Round r;
        for (const std::vector<StoreRef>& sources : std::vector<std::vector<StoreRef>>{
                 {base, sub}, {sub}, {user}, {base}, {user}, {sub, user}}) {
            Outcome o = compile(sources);
            r.diagnostics += o.text + "--\n";
            for (ClassSymbol* result : o.results)
                for (const std::string& name : declared(result)) r.diagnostics += name + " ";
        }
        for (const char* name : {"Base", "Base$Nested", "Sub", "User"})
            r.classFiles.push_back(classFile(name));
        return r;
    };
    const Round first = round();
    EXPECT_EQ(first.diagnostics, "--\nBase Sub --\nSub --\nUser --\nBase --\nUser --\nSub User ");
    for (const std::string& bytes : first.classFiles)
        EXPECT_EQ(bytes.rfind("\xCA\xFE\xBA\xBE", 0), 0u);
    for (int i = 0; i < 10 && !HasFailure(); ++i) ASSERT_EQ(round(), first) << "round " << i;
    const HeldMemory afterTen;
    for (int i = 0; i < 10 && !HasFailure(); ++i) round();
    EXPECT_EQ(HeldMemory(), afterTen);
}

// What a compile makes in long-lived memory (the run arena and its declaration arena) does not
// depend on the packages its source imports on demand: the import scopes go with the compile, and
// listing a package again makes nothing new.
TEST_F(RepeatedCompileTest, ImportsOnDemandKeepNothingAfterTheCompile) {
    const std::string body =
        "import java.util.Vector;\n"
        "public class Imports {\n"
        "    Vector items = new Vector();\n"
        "    int size() { return items.size(); }\n"
        "}\n";
    const std::string withOnDemand = "import java.util.*;\nimport java.io.*;\nimport java.net.*;\n";
    // Both variants have the same lines, so that every position is the same.
    const std::string without = "\n\n\n";
    StoreRef unit = source("Imports.java", body);
    auto kept = [&](const std::string& imports) {
        source("Imports.java", imports + body);
        auto made = [] {
            return RunArena::bytesAllocated() + DeclarationArena::bytesEverAllocated();
        };
        size_t before = made();
        Outcome o = compile({unit});
        EXPECT_EQ(o.marks, std::vector<Mark>{}) << o.text;
        return made() - before;
    };
    for (int i = 0; i < 3; ++i) {
        kept(withOnDemand);
        kept(without);
    }
    size_t keptWith = kept(withOnDemand);
    size_t keptWithout = kept(without);
    EXPECT_GT(keptWith, 0u);
    EXPECT_EQ(keptWith, keptWithout);
    // The same compile again keeps the same.
    EXPECT_EQ(kept(withOnDemand), keptWith);
}

}  // namespace
}  // namespace kavo
