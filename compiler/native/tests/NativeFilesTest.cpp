// The files the native path writes in the current directory: the trace "dump.xxx" and the VMT
// files of -checkvmt, with their failures.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "CompilerMain.h"
#include "Diagnostics.h"
#include "JavaInternalError.h"
#include "RunEndFault.h"
#include "TransformerHarness.h"
#include "VmtFileCheck.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace kavo {
namespace {

using test::CompilerWorld;
namespace fs = std::filesystem;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The names in the current directory, sorted.
std::vector<std::string> listing() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(".")) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool runningAsAdministrator() {
#ifdef _WIN32
    return true;  // Wine gives every file access; permission cases are checked natively
#else
    return geteuid() == 0;
#endif
}

class NativeFiles : public test::TransformerHarness {
  protected:
    void SetUp() override {
        TransformerHarness::SetUp();
        if (IsSkipped()) return;
        saved = fs::current_path();
        fs::create_directories(dir + "/cwd");
        fs::current_path(dir + "/cwd");
        Diagnostics::setReporter(&reporter);
    }
    void TearDown() override {
        BackEndTrace::close();
        if (!saved.empty()) fs::current_path(saved);
        TransformerHarness::TearDown();
    }
    // Translates the class with -checkvmt as one class compilation; answers standard output.
    std::string checkVmt(ClassSymbol* c) {
        CompilerWorld::context().options.checkVmt = true;
        std::string out;
        Console::captureOutput(&out);
        try {
            begin(c);
            finish(c);
        } catch (...) {
            Console::captureOutput(nullptr);
            SlotObject::resetAllSlots();
            standIn.startBackEnd();
            throw;
        }
        Console::captureOutput(nullptr);
        return out;
    }
    fs::path saved;
};

const char* const kFields =
    "class Base { protected int id; static int count; }\n"
    "interface Shape { int size = 4; }\n"
    "public class Small extends Base implements Shape {\n"
    "    final int K = 3;\n"
    "    static Object shared;\n"
    "    float f;\n"
    "    Object o;\n"
    "    int[] a;\n"
    "    long lv;\n"
    "    void m() {}\n"
    "}\n";

TEST_F(NativeFiles, VmtFilesOfAFirstAndASecondCompile) {
    compile({{"Small.java", kFields}});
    ClassSymbol* small = classNamed("Small");
    VmtFileCheck::startRun();
    std::string out = checkVmt(small);
    EXPECT_EQ(reporter.errorCount(), 0) << reporter.printed;
    // One record, file name and comparison per object type.
    EXPECT_NE(out.find("allocating vmt\ncreating vmt file: Small\n"), std::string::npos) << out;
    EXPECT_NE(out.find("closing vmt file: Small.vmt\n"), std::string::npos) << out;
    EXPECT_NE(out.find("closing vmt file: java_lang_Object.vmt\n"), std::string::npos) << out;
    // The instance fields without constant values, the newest first, each ended by CR LF.
    EXPECT_EQ(readFile("Small.vmt"), "lv\r\na\r\no\r\nf\r\n");
    EXPECT_EQ(readFile("Base.vmt"), "id\r\n");
    // A type without instance fields, an interface and an array type get empty files.
    EXPECT_EQ(readFile("java_lang_Object.vmt"), "");
    EXPECT_EQ(readFile("Shape.vmt"), "");
    EXPECT_EQ(readFile("int__Array.vmt"), "");
    std::vector<std::string> first = listing();
    EXPECT_EQ(first, (std::vector<std::string>{"Base.vmt", "Shape.vmt", "Small.vmt",
                                                "int__Array.vmt", "java_lang_Object.vmt"}));
    // The same fields again: the same files, nothing else left behind.
    checkVmt(small);
    EXPECT_EQ(reporter.errorCount(), 0) << reporter.printed;
    EXPECT_EQ(listing(), first);
    EXPECT_EQ(readFile("Small.vmt"), "lv\r\na\r\no\r\nf\r\n");
}

TEST_F(NativeFiles, ANewFieldIsAPanicKeepingBothLists) {
    compile({{"Small.java", kFields}});
    VmtFileCheck::startRun();
    writeFile("Small.vmt", "lv\r\nf\r\n");  // an earlier compile's layout
    try {
        checkVmt(classNamed("Small"));
        ADD_FAILURE() << "no panic";
    } catch (const RunEndFault& e) {
        EXPECT_EQ(e.status, -1);
        EXPECT_EQ(std::string(e.what()), std::string(VmtFileCheck::kPanicText) +
                                             "\nthe new field list Small.vmt-new differs from "
                                             "Small.vmt");
    }
    EXPECT_EQ(readFile("Small.vmt"), "lv\r\nf\r\n");
    EXPECT_EQ(readFile("Small.vmt-new"), "lv\r\na\r\no\r\nf\r\n");
    // A second panic keeps the first list too: its new list takes the next free name.
    try {
        checkVmt(classNamed("Small"));
        ADD_FAILURE() << "no panic";
    } catch (const RunEndFault& e) {
        EXPECT_NE(std::string(e.what()).find("Small.vmt-new1 differs"), std::string::npos);
    }
    EXPECT_EQ(readFile("Small.vmt-new"), "lv\r\na\r\no\r\nf\r\n");
    EXPECT_EQ(readFile("Small.vmt-new1"), "lv\r\na\r\no\r\nf\r\n");
}

// A class of the unnamed package named like a file of the folder leaves that file alone.
TEST_F(NativeFiles, AClassNamedLikeAFileLeavesTheFileAlone) {
    compile({{"README.java", "class README { int x; }\n"}});
    VmtFileCheck::startRun();
    writeFile("README", "the user's own text\n");
    writeFile("README.vmt-new", "someone else's file\n");
    checkVmt(classNamed("README"));
    EXPECT_EQ(reporter.errorCount(), 0) << reporter.printed;
    EXPECT_EQ(readFile("README"), "the user's own text\n");
    EXPECT_EQ(readFile("README.vmt-new"), "someone else's file\n");
    EXPECT_EQ(readFile("README.vmt"), "x\r\n");
}

// Two classes whose unit names meet in one file, with different fields: a clear error naming
// both, and the file as the first one left it.
TEST_F(NativeFiles, TwoClassesSharingAFileWithDifferentFields) {
    compile({{"a/b_c.java", "package a; public class b_c { int one; }\n"},
             {"a_b/c.java", "package a_b; public class c { int two; }\n"}});
    VmtFileCheck::startRun();
    checkVmt(classNamed("a.b_c"));
    EXPECT_EQ(reporter.errorCount(), 0) << reporter.printed;
    EXPECT_EQ(readFile("a_b_c.vmt"), "one\r\n");
    checkVmt(classNamed("a_b.c"));
    ASSERT_EQ(reporter.errorCount(), 1);
    EXPECT_EQ(reporter.marks[0].number, 701);
    std::string text(reporter.texts[0].begin(), reporter.texts[0].end());
    EXPECT_EQ(text, "error writing a_b_c.vmt: the classes a.b_c and a_b.c share this file but "
                    "not their instance fields");
    EXPECT_EQ(readFile("a_b_c.vmt"), "one\r\n");
    EXPECT_FALSE(fs::exists("a_b_c.vmt-new"));
    // In a later run the file names no class: a changed list there is the panic.
    VmtFileCheck::startRun();
    EXPECT_THROW(checkVmt(classNamed("a_b.c")), RunEndFault);
}

TEST_F(NativeFiles, ADirectoryInTheWayOfAVmtFile) {
    compile({{"Small.java", kFields}});
    VmtFileCheck::startRun();
    fs::create_directory("Small.vmt");
    std::string out = checkVmt(classNamed("Small"));
    ASSERT_EQ(reporter.errorCount(), 1) << out;
    std::string text(reporter.texts[0].begin(), reporter.texts[0].end());
    EXPECT_EQ(text, "error writing Small.vmt: a directory of that name is in the way");
    EXPECT_TRUE(fs::is_directory("Small.vmt"));
    EXPECT_FALSE(fs::exists("Small.vmt-new"));
    // After the error the check changes no further file in this run.
    fs::remove("java_lang_Object.vmt");
    checkVmt(classNamed("Small"));
    EXPECT_EQ(reporter.errorCount(), 1);
    EXPECT_FALSE(fs::exists("java_lang_Object.vmt"));
}

TEST_F(NativeFiles, UnwritableFolderAndUnreadableOldFile) {
    if (runningAsAdministrator()) GTEST_SKIP() << "file permissions do not bind this user";
    compile({{"Small.java", "class Small { int x; }\n"}});
    VmtFileCheck::startRun();
    writeFile("Small.vmt", "x\r\n");
    fs::permissions("Small.vmt", fs::perms::none);
    checkVmt(classNamed("Small"));
    ASSERT_GE(reporter.errorCount(), 1);
    EXPECT_EQ(reporter.marks[0].number, 700);
    fs::permissions("Small.vmt", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(readFile("Small.vmt"), "x\r\n");
    VmtFileCheck::startRun();
    fs::permissions(".", fs::perms::owner_read | fs::perms::owner_exec);
    checkVmt(classNamed("Small"));
    fs::permissions(".", fs::perms::owner_all);
    ASSERT_GE(reporter.errorCount(), 2);
    EXPECT_EQ(reporter.marks[1].number, 701);
    EXPECT_EQ(readFile("Small.vmt"), "x\r\n");
}

// "dump.xxx": made (empty) by openTrace even without -printtree, replacing an older one.
TEST_F(NativeFiles, TraceFileIsMadeAndReplaced) {
    writeFile("dump.xxx", "an older trace\n");
    BE::openTrace();
    BackEndTrace::flush();
    EXPECT_TRUE(fs::exists("dump.xxx"));
    EXPECT_EQ(readFile("dump.xxx"), "");
    EXPECT_FALSE(BackEndTrace::toConsole());
}

// A directory where "dump.xxx" must go: the trace goes to standard output after one warning.
TEST_F(NativeFiles, TraceGoesToStandardOutputWhenTheFileCannotBeMade) {
    fs::create_directory("dump.xxx");
    compile({{"Tiny.java", "class Tiny { }\n"}});
    std::string out;
    Console::captureOutput(&out);
    BE::openTrace();
    Console::captureOutput(nullptr);
    EXPECT_EQ(out, "warning: cannot write dump.xxx; the back-end trace goes to standard output\n");
    EXPECT_TRUE(BackEndTrace::toConsole());
    std::string t = trace(classNamed("Tiny"), false);
    EXPECT_EQ(t.rfind("    BE.beginCompilation(src/Tiny.java,", 0), 0u) << t;
    EXPECT_TRUE(fs::is_directory("dump.xxx"));
}

// A failing back-end call: the trace file holds every line before it, written out before the
// command line reports the internal error.
TEST_F(NativeFiles, FailingAtCallNLeavesTheLinesBefore) {
    compile({{"Small.java", kFields}});
    ClassSymbol* small = classNamed("Small");
    CompilerWorld::context().options.printTree = true;
    BE::openTrace();
    for (int n : {1, 2, 57}) {
        SCOPED_TRACE(n);
        BE::openTrace();
        standIn.failAtCall(n);
        EXPECT_THROW(begin(small), JavaInternalError);
        std::string out;
        Console::captureOutput(&out);
        EXPECT_EQ(CompilerMain::internalErrorHandler(""), CompilerMain::kInternalErrorStatus);
        Console::captureOutput(nullptr);
        EXPECT_EQ(out, "\n\nCompiler internal error.\n");
        std::string dump = readFile("dump.xxx");
        EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), n - 1) << dump;
        SlotObject::resetAllSlots();
    }
    standIn.failAtCall(0);
    CompilerWorld::context().options.printTree = false;
}

}  // namespace
}  // namespace kavo
