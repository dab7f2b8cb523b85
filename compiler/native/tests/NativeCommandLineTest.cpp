// kavo -native run in-process through its command line and through one compile service: the
// delivered code generator's internal error, a code generator failing at call N, and repeated
// native compiles holding no memory between them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BackEndNatives.h"
#include "BackEndTrace.h"
#include "CompileArena.h"
#include "CompileDriver.h"
#include "CompilerMain.h"
#include "Console.h"
#include "FileEntry.h"
#include "HostSystem.h"
#include "InternalErrorBackEnd.h"
#include "RecordingBackEnd.h"
#include "SlotObject.h"
#include "StoreView.h"
#include "SymbolNameRegistry.h"
#include "tests/CompilerWorld.h"

#ifndef KAVO_RUNTIME_CLASSES
#define KAVO_RUNTIME_CLASSES ""  // no runtime class built
#endif

namespace kavo {
namespace {

using test::CompilerWorld;
using test::MarkingReporter;
namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path().empty() ? fs::path(".") : path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

const char* const kSmall =
    "class Base { protected int id; static int count; }\n"
    "interface Shape { int size = 4; }\n"
    "public class Small extends Base implements Shape {\n"
    "    final int K = 3;\n"
    "    static Object shared;\n"
    "    float f;\n"
    "    Object o;\n"
    "    long lv;\n"
    "    int area(int w) { return w * K + size; }\n"
    "    public static void main(String[] args) { System.out.println(new Small().area(2)); }\n"
    "}\n";

class NativeCommandLine : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!CompilerWorld::haveLibrary()) GTEST_SKIP() << "no class library";
        saved = fs::current_path();
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::current_path(dir);
        world = std::make_unique<CompilerWorld>();
        runtimeFolder = KAVO_RUNTIME_CLASSES;
        if (runtimeFolder.empty()) GTEST_SKIP() << "no runtime class";
        ASSERT_NE(CompileDriver::lowerUnit, nullptr);
        writeFile("Small.java", kSmall);
    }
    void TearDown() override {
        Console::captureOutput(nullptr);
        BackEndTrace::close();
        BackEndNatives::install(nullptr);
        SlotObject::resetAllSlots();
        SymbolNameRegistry::clear();
        if (!saved.empty()) {
            world.reset();
            fs::current_path(saved);
            std::error_code ignored;
            fs::remove_all(dir, ignored);
        }
    }

    std::string classPath() const {
        return runtimeFolder + std::string(1, HostSystem::pathSeparator) + KAVO_CLASSES_ZIP;
    }

    // kavo with the flags, the class path and the output folder "out" on Small.java; answers the
    // status and keeps standard output in `out`.
    int kavo(std::vector<std::string> flags,
             const std::vector<std::string>& sources = {"Small.java"}) {
        std::vector<std::string> args = {"-native", "-quiet"};
        args.insert(args.end(), flags.begin(), flags.end());
        args.insert(args.end(), {"-classpath", classPath(), "-d", "out"});
        args.insert(args.end(), sources.begin(), sources.end());
        out.clear();
        Console::captureOutput(&out);
        int status = CompilerMain::main(args);
        Console::captureOutput(nullptr);
        BackEndTrace::close();
        return status;
    }

    bool classFileWritten(const std::string& name) const {
        return readFile(fs::path("out") / (name + ".class")).rfind("\xCA\xFE\xBA\xBE", 0) == 0;
    }
    static std::vector<std::string> lines(const std::string& text) {
        std::vector<std::string> result;
        size_t start = 0;
        for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
            result.push_back(text.substr(start, nl + 1 - start));
        if (start < text.size()) result.push_back(text.substr(start));
        return result;
    }

    // Absolute: the tests change the current directory.
    const std::string dir =
        fs::absolute(std::string("native-cli-") +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name())
            .string();
    fs::path saved;
    std::unique_ptr<CompilerWorld> world;
    std::string runtimeFolder;
    std::string out;
};

// The code generator as delivered raises java.lang.InternalError at its first entry point: the
// class files are written, "dump.xxx" is there and empty, no VMT file, status 3.
TEST_F(NativeCommandLine, DeliveredCodeGeneratorEndsInTheInternalError) {
    InternalErrorBackEnd delivered;
    const std::vector<std::vector<std::string>> flagSets = {
        {}, {"-printtree"}, {"-printtree", "-verbose", "-checkvmt"}, {"-g", "-unsafe"}};
    for (const auto& flags : flagSets) {
        SCOPED_TRACE(flags.empty() ? std::string("no flags") : flags[0]);
        fs::remove_all("out");
        fs::create_directory("out");
        writeFile("dump.xxx", "an older trace\n");
        BackEndNatives::install(&delivered);
        EXPECT_EQ(kavo(flags), CompilerMain::kInternalErrorStatus) << out;
        // java.lang.InternalError carries no text: the handler's line ends the output.
        const std::string ending = "\n\nCompiler internal error.\n";
        EXPECT_TRUE(out.size() >= ending.size() &&
                    out.compare(out.size() - ending.size(), ending.size(), ending) == 0)
            << out;
        for (const char* name : {"Small", "Base", "Shape"})
            EXPECT_TRUE(classFileWritten(name)) << name;
        EXPECT_TRUE(fs::is_regular_file("dump.xxx"));
        EXPECT_EQ(readFile("dump.xxx"), "");
        for (const auto& e : fs::directory_iterator("."))
            EXPECT_NE(e.path().extension(), ".vmt") << e.path();
    }
}

// A code generator failing at its N-th traced call: status 3 after "Compiler internal error.",
// and "dump.xxx" holds exactly the N-1 lines the whole run's trace begins with.
TEST_F(NativeCommandLine, FailingAtCallNLeavesExactlyTheLinesBefore) {
    std::vector<std::string> whole;
    {
        RecordingBackEnd standIn;
        BackEndNatives::install(&standIn);
        ASSERT_EQ(kavo({"-printtree"}), 0) << out;
        whole = lines(readFile("dump.xxx"));
        BackEndNatives::install(nullptr);
    }
    ASSERT_GT(whole.size(), 20u);
    EXPECT_TRUE(classFileWritten("Small"));
    const size_t last = whole.size();
    for (size_t n : {size_t{1}, size_t{2}, size_t{17}, last / 2, last}) {
        SCOPED_TRACE(n);
        fs::remove_all("out");
        RecordingBackEnd standIn;  // handles count from 1 again, as in a fresh process
        standIn.failAtCall(static_cast<int64_t>(n));
        BackEndNatives::install(&standIn);
        EXPECT_EQ(kavo({"-printtree"}), CompilerMain::kInternalErrorStatus);
        EXPECT_NE(out.find("\n\nCompiler internal error.\n"), std::string::npos) << out;
        EXPECT_NE(out.find("failing at call " + std::to_string(n)), std::string::npos) << out;
        EXPECT_EQ(out.find("error #"), std::string::npos) << out;
        EXPECT_TRUE(classFileWritten("Small"));
        std::vector<std::string> dump = lines(readFile("dump.xxx"));
        EXPECT_EQ(dump, std::vector<std::string>(whole.begin(), whole.begin() + (n - 1)));
        BackEndNatives::install(nullptr);
    }
}

// The names in the current directory ending in `extension`, sorted.
std::vector<std::string> filesEndingIn(const std::string& extension) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(".")) {
        std::string n = e.path().filename().string();
        if (n.size() > extension.size() &&
            n.compare(n.size() - extension.size(), extension.size(), extension) == 0)
            names.push_back(n);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// -checkvmt through the command line: a first compile writes one file per object type, an
// unchanged second compile leaves the same files, a new field ends the run with the panic
// (status -1, no totals) keeping the old list and the new one.
TEST_F(NativeCommandLine, CheckVmtFirstSecondAndChangedCompile) {
    RecordingBackEnd standIn;
    BackEndNatives::install(&standIn);
    ASSERT_EQ(kavo({"-checkvmt"}), 0) << out;
    EXPECT_EQ(readFile("Small.vmt"), "lv\r\no\r\nf\r\n");
    EXPECT_EQ(readFile("Base.vmt"), "id\r\n");
    EXPECT_EQ(readFile("Shape.vmt"), "");
    EXPECT_EQ(readFile("java_lang_Object.vmt"), "");
    std::vector<std::string> first = filesEndingIn(".vmt");
    EXPECT_TRUE(std::find(first.begin(), first.end(), "Small.vmt") != first.end());
    EXPECT_EQ(filesEndingIn(".vmt-new"), std::vector<std::string>{});

    ASSERT_EQ(kavo({"-checkvmt"}), 0) << out;
    EXPECT_EQ(filesEndingIn(".vmt"), first);
    EXPECT_EQ(filesEndingIn(".vmt-new"), std::vector<std::string>{});
    EXPECT_EQ(readFile("Small.vmt"), "lv\r\no\r\nf\r\n");

    std::string edited = kSmall;
    edited.replace(edited.find("    long lv;"), 0, "    short added;\n");
    writeFile("Small.java", edited);
    EXPECT_EQ(kavo({"-checkvmt"}), CompilerMain::kErrorStatus) << out;
    EXPECT_NE(out.find("!!! PANIC: VMT CLASH !!!"), std::string::npos) << out;
    EXPECT_NE(out.find("Small.vmt-new differs from Small.vmt"), std::string::npos) << out;
    EXPECT_EQ(out.find("error"), std::string::npos) << out;  // no totals
    EXPECT_EQ(readFile("Small.vmt"), "lv\r\no\r\nf\r\n");
    EXPECT_EQ(readFile("Small.vmt-new"), "lv\r\nadded\r\no\r\nf\r\n");
    EXPECT_TRUE(classFileWritten("Small"));
}

// The failures of the check through the command line, each a clear error with status -1 that
// loses no file: a class named like a file of the folder leaves that file alone; two classes
// of one run sharing a file with different fields; a directory in the way of a VMT file. A
// directory in the way of "dump.xxx" sends the trace to standard output after a warning.
TEST_F(NativeCommandLine, CheckVmtFailuresLoseNothing) {
    RecordingBackEnd standIn;
    BackEndNatives::install(&standIn);

    writeFile("README.java", "class README { int x; Object y; }\n");
    writeFile("README", "the user's own notes\n");
    ASSERT_EQ(kavo({"-checkvmt"}, {"README.java"}), 0) << out;
    EXPECT_EQ(readFile("README"), "the user's own notes\n");
    EXPECT_EQ(readFile("README.vmt"), "y\r\nx\r\n");

    writeFile("a/b_c.java", "package a;\npublic class b_c { int one; }\n");
    writeFile("a_b/c.java", "package a_b;\npublic class c { int two; int three; }\n");
    const std::string sep(1, HostSystem::fileSeparator);
    EXPECT_EQ(kavo({"-checkvmt"}, {"a" + sep + "b_c.java", "a_b" + sep + "c.java"}),
              CompilerMain::kErrorStatus)
        << out;
    EXPECT_NE(out.find("error #701: error writing a_b_c.vmt: the classes a.b_c and a_b.c share "
                       "this file but not their instance fields"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("PANIC"), std::string::npos) << out;
    EXPECT_EQ(readFile("a_b_c.vmt"), "one\r\n");
    EXPECT_FALSE(fs::exists("a_b_c.vmt-new"));
    EXPECT_TRUE(classFileWritten("a/b_c"));
    EXPECT_TRUE(classFileWritten("a_b/c"));

    fs::create_directory("Small.vmt");
    EXPECT_EQ(kavo({"-checkvmt"}), CompilerMain::kErrorStatus) << out;
    EXPECT_NE(out.find("error #701: error writing Small.vmt: a directory of that name is in the "
                       "way"),
              std::string::npos)
        << out;
    EXPECT_TRUE(fs::is_directory("Small.vmt"));
    EXPECT_TRUE(fs::is_empty("Small.vmt"));
    EXPECT_FALSE(fs::exists("Small.vmt-new"));
    EXPECT_TRUE(classFileWritten("Small"));
    fs::remove("Small.vmt");

    fs::remove("dump.xxx");
    fs::create_directory("dump.xxx");
    EXPECT_EQ(kavo({"-printtree"}), 0) << out;
    EXPECT_EQ(out.rfind("warning: cannot write dump.xxx; the back-end trace goes to standard "
                        "output\n",
                        0),
              0u)
        << out;
    EXPECT_NE(out.find("BE.endCompilation("), std::string::npos) << out;
    EXPECT_TRUE(fs::is_directory("dump.xxx"));
    EXPECT_TRUE(fs::is_empty("dump.xxx"));
}

// One compile service running -native compiles again and again (clean ones, one with an error,
// one whose code generator fails half-way): each run's trace is the first run's, and between
// runs nothing of a compile is held: no arena memory, no slot set, no handle name, no record.
TEST_F(NativeCommandLine, RepeatedNativeCompilesKeepMemoryFlat) {
    writeFile("src/Helper.java",
              "class Helper {\n    static int twice(int i) { return 2 * i; }\n}\n");
    writeFile("src/Program.java",
              "import java.util.Vector;\n"
              "public class Program implements Runnable {\n"
              "    static final int LIMIT = 10;\n"
              "    class Inner { int v = LIMIT; }\n"
              "    Vector all = new Vector();\n"
              "    long total;\n"
              "    public void run() {\n"
              "        Runnable r = new Runnable() { public void run() {} };\n"
              "        for (int i = 0; i < LIMIT; i++) all.addElement(\"\" + Helper.twice(i));\n"
              "        r.run();\n"
              "        total += new Inner().v;\n"
              "    }\n"
              "}\n");
    writeFile("src/Broken.java", "class Broken {\n    int f() { return missing; } // error 300\n}\n");
    CompileDriver driver;
    StoreView::compileDriver = &driver;
    std::vector<StoreRef> path = {StoreView::make(FileEntry::make(runtimeFolder)),
                                  StoreView::make(FileEntry::make(dir + "/src"))};
    for (const StoreRef& e : CompilerWorld::libraryPath()) path.push_back(e);
    driver.setClassPath(path);
    driver.setSourceRoot(StoreView::make(FileEntry::make(dir + "/src")));
    fs::create_directories("out");
    Options& options = CompilerWorld::context().options;
    options.quiet = true;
    options.native = true;
    options.printTree = true;
    RecordingBackEnd standIn;
    BackEndNatives::install(&standIn);

    auto lowered = [&](const std::string& name, MarkingReporter& reporter) {
        std::string console;
        Console::captureOutput(&console);
        driver.compile({FileEntry::make(dir + "/src/" + name)}, FileEntry::make(dir + "/out"),
                       &reporter);
        Console::captureOutput(nullptr);
        BackEndTrace::close();
    };
    auto nothingHeld = [&](int round) {
        EXPECT_EQ(CompileArena::bytesInUse(), 0u) << "round " << round;
        EXPECT_EQ(SlotObject::registeredCount(), 0) << "round " << round;
        EXPECT_EQ(SymbolNameRegistry::size(), 0u) << "round " << round;
        EXPECT_FALSE(standIn.inCompilation()) << "round " << round;
        EXPECT_EQ(standIn.recordCount(), 0u) << "round " << round;
    };
    // Handle numbers go on across runs of one code generator: compare traces without them.
    auto shape = [](const std::string& trace) {
        std::string s;
        for (char ch : trace)
            if (ch < '0' || ch > '9') s += ch;
        return s;
    };

    auto round = [&](int i, std::string* trace) {
        MarkingReporter clean;
        lowered("Program.java", clean);
        EXPECT_EQ(clean.errorCount(), 0) << clean.printed;
        *trace = readFile("dump.xxx");
        nothingHeld(i);
        MarkingReporter broken;
        writeFile("dump.xxx", "kept\n");
        lowered("Broken.java", broken);
        EXPECT_EQ(broken.errorCount(), 1);
        EXPECT_EQ(readFile("dump.xxx"), "kept\n");  // a run with errors lowers nothing
        nothingHeld(i);
    };
    std::string first;
    round(0, &first);
    ASSERT_NE(first.find("BE.endCompilation"), std::string::npos) << first;
    ASSERT_TRUE(fs::exists("out/Program$Inner.class"));
    // A run whose code generator fails in the middle of a class compilation: the next run
    // starts clean and gives the same trace.
    standIn.failAtCall(25);
    MarkingReporter failing;
    EXPECT_ANY_THROW(lowered("Program.java", failing));
    Console::captureOutput(nullptr);
    standIn.failAtCall(0);
    for (int i = 1; i < 60 && !HasFailure(); ++i) {
        std::string trace;
        round(i, &trace);
        EXPECT_EQ(shape(trace), shape(first)) << "round " << i;
    }
    options = Options{};
}

}  // namespace
}  // namespace kavo
