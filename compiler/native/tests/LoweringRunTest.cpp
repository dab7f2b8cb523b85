// NativeLowering over whole runs: the class initialiser's prologue, one compilation per top-level
// class, -verbose and -printtree, the trace file, and runs that must lower nothing (errors, a
// bad -d, a runtime class lacking entry points). One small program's whole trace is committed.
#include <regex>
#include <sstream>

#include "CompilerMain.h"
#include "HostSystem.h"
#include "LoweringHarness.h"

#ifndef KAVO_RUNTIME_LACKING
#define KAVO_RUNTIME_LACKING ""
#endif

namespace kavo {
namespace {

namespace fs = std::filesystem;

class LoweringRuns : public test::LoweringHarness {
  protected:
    static std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    static int count(const std::string& text, const std::string& what) {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }
    // kavo's command line in this process, with the runtime class and the class library as the
    // class path; standard output is captured.
    int run(std::vector<std::string> args, const std::string& runtime = KAVO_RUNTIME_CLASSES) {
        std::string path = runtime + HostSystem::pathSeparator + KAVO_CLASSES_ZIP;
        args.insert(args.begin(), {"-classpath", path});
        Console::captureOutput(&out);
        int status = CompilerMain::main(args);
        Console::captureOutput(nullptr);
        return status;
    }
    void write(const std::string& name, const std::string& text) {
        std::ofstream(fs::path(dir) / name, std::ios::binary) << text;
    }
    std::string out;
};

TEST_F(LoweringRuns, ClassInitialiserPrologue) {
    lowerClass(
        "class T {\n"
        "  static Object o = new Object();\n"
        "  static int[] a;\n"
        "  static int n = 3;\n"
        "  static void m() { System.gc(); }\n"
        "}\n"
        "interface I { Object X = new Object(); }\n");
    // Guard, the imported classes' initialisers (newest first, not the runtime's), the static
    // reference fields' roots (newest first), the table's initialisation, then the body.
    expectBodies({
        {"T",
         "{IF(NOP(__initialized), {RETURN()}); ASG_ORDPTR(__initialized, 1:boolean); "
         "CALL <clinit>(); CALL <clinit>(); CALL declare_root(ADR(a)); "
         "CALL declare_root(ADR(o)); CALL init_class(.T); "
         "ASG_ORDPTR(o, CALL ~<init>(CALL java_alloc(.java_lang_Object))); ASG_ORDPTR(n, 3)}"},
        {"I",
         "{IF(NOP(__initialized), {RETURN()}); ASG_ORDPTR(__initialized, 1:boolean); "
         "CALL <clinit>(); CALL declare_root(ADR(X)); CALL init_interface(.I); "
         "ASG_ORDPTR(X, CALL ~<init>(CALL java_alloc(.java_lang_Object)))}"},
    });
    // Two top-level classes: two compilations.
    EXPECT_EQ(compilations, 2);
}

TEST_F(LoweringRuns, VerboseWithoutPrintTree) {
    options().verbose = true;
    std::string captured;
    Console::captureOutput(&captured);
    ASSERT_EQ(lower({{"A.java", "class A { void f() {} native void g(); }\n"}}), 0);
    Console::captureOutput(nullptr);
    EXPECT_EQ(count(captured, "\ntransforming "), 4) << captured;  // <init>, f, g, <clinit>
    EXPECT_NE(captured.find("transforming method f()\n"), std::string::npos) << captured;
    EXPECT_EQ(captured.find("transformed"), std::string::npos);
    // The first unit made the trace file even without -printtree; nothing is in it.
    ASSERT_TRUE(fs::exists("dump.xxx"));
    EXPECT_EQ(read("dump.xxx"), "");
    // The native method has no body.
    EXPECT_EQ(body("g"), "");
    EXPECT_EQ(body("f"), "-");
}

TEST_F(LoweringRuns, PrintTreeHoldsEveryUnit) {
    options().verbose = true;
    options().printTree = true;
    std::string captured;
    Console::captureOutput(&captured);
    ASSERT_EQ(lower({{"A.java", "class A { }\nclass B { }\n"}, {"C.java", "class C { }\n"}}), 0);
    Console::captureOutput(nullptr);
    std::string trace = read("dump.xxx");
    EXPECT_EQ(count(trace, "BE.beginCompilation("), 3);
    EXPECT_EQ(count(trace, "BE.endCompilation("), 3);
    EXPECT_EQ(count(trace, "\ntransforming method <clinit>()\n"), 3);
    EXPECT_EQ(count(trace, "\ntransformed method <clinit>()\n"), 3);
    EXPECT_EQ(compilations, 3);
}

// The whole trace of one small program equals the committed text (source paths aside).
TEST_F(LoweringRuns, SmallProgramTrace) {
    options().printTree = true;
    options().verbose = true;
    std::string captured;
    Console::captureOutput(&captured);
    ASSERT_EQ(lower({{"Small.java",
                      "public class Small {\n"
                      "    static String name = \"small\";\n"
                      "    int count;\n"
                      "    Small(int c) { count = c; }\n"
                      "    int next() { return ++count; }\n"
                      "    public static void main(String[] args) {\n"
                      "        Small s = new Small(2);\n"
                      "        int[] a = {s.next(), 4};\n"
                      "        for (int i = 0; i < a.length; i++) name += a[i];\n"
                      "        System.out.println(name);\n"
                      "    }\n"
                      "}\n"}}),
              0);
    Console::captureOutput(nullptr);
    std::string actual = read("dump.xxx");
    std::string path = dir + "/src/Small.java";
    std::string sized = path + "," + std::to_string(path.size()) + ",";
    for (size_t at = actual.find(sized); at != std::string::npos; at = actual.find(sized))
        actual.replace(at, sized.size(), "Small.java,10,");
    std::string expected = read(std::string(KAVO_TEST_DATA) + "/lowered_small.txt");
    if (actual != expected)
        std::ofstream(saved / "lowered_small.actual.txt", std::ios::binary) << actual;
    EXPECT_EQ(actual, expected) << "actual trace written to lowered_small.actual.txt";
}

TEST_F(LoweringRuns, ErrorsLowerNothingAndKeepTheTrace) {
    write("dump.xxx", "an earlier trace\n");
    write("Good.java", "class Good { int f() { return 1; } }\n");
    write("Bad.java", "class Bad { int f() { return; } }\n");
    EXPECT_EQ(run({"-native", "-printtree", "-checkvmt", "Good.java", "Bad.java"}),
              CompilerMain::kErrorStatus);
    EXPECT_NE(out.find("error #"), std::string::npos) << out;
    EXPECT_EQ(read("dump.xxx"), "an earlier trace\n");
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_NE(e.path().extension(), ".vmt") << e.path();
    fs::remove("dump.xxx");
    EXPECT_EQ(run({"-native", "Bad.java"}), CompilerMain::kErrorStatus);
    EXPECT_FALSE(fs::exists("dump.xxx"));
}

TEST_F(LoweringRuns, OutputFolderThatIsAFile) {
    write("Good.java", "class Good { }\n");
    write("afile", "x");
    EXPECT_EQ(run({"-native", "-d", "afile", "Good.java"}), CompilerMain::kErrorStatus);
    EXPECT_NE(out.find("#705"), std::string::npos) << out;
    EXPECT_FALSE(fs::exists("dump.xxx"));
}

TEST_F(LoweringRuns, RuntimeClassLackingEntryPoints) {
    if (std::string(KAVO_RUNTIME_LACKING).empty()) GTEST_SKIP() << "no lacking runtime class";
    write("Grid.java",
          "class Grid {\n"
          "  int[][] cells = new int[2][3];\n"
          "  Object o = new Object();\n"
          "  int[] row = new int[4];\n"
          "  Object again() { return new int[1][1]; }\n"
          "}\n");
    write("Later.java", "class Later { }\n");
    EXPECT_EQ(run({"-native", "Grid.java", "Later.java"}, KAVO_RUNTIME_LACKING),
              CompilerMain::kErrorStatus);
    // One report per missing entry point; no internal error; the class files stay.
    EXPECT_EQ(count(out, "java_alloc_array_2a not found in class tessaly.bin.runtime (fatal)"),
              1)
        << out;
    EXPECT_EQ(count(out, "java_alloc not found in class tessaly.bin.runtime (fatal)"), 1) << out;
    EXPECT_EQ(count(out, "#313"), 2) << out;
    EXPECT_EQ(out.find("internal"), std::string::npos) << out;
    EXPECT_TRUE(fs::exists("Grid.class"));
    EXPECT_TRUE(fs::exists("Later.class"));
    // The unit was abandoned before the trace was opened.
    EXPECT_FALSE(fs::exists("dump.xxx"));
}

}  // namespace
}  // namespace kavo
