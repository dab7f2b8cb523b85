// The Java launcher's command line: the joins of the examples, targets of each kind, the quoting
// of the run-time library's start-up (against Python's list2cmdline), and refused class names.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "JavaLaunchLine.h"

using namespace dbk;
namespace fs = std::filesystem;

namespace {

bool noFullPath(const std::string&, std::string&) {
    return false;
}

// A class file of the class name with or without a method main (hand-made, version 45.3).
void writeClass(const fs::path& p, const std::string& name, const std::string& method) {
    std::vector<uint8_t> b = {0xCA, 0xFE, 0xBA, 0xBE, 0, 3, 0, 45, 0, 5};
    auto utf8 = [&](const std::string& s) {
        b.push_back(1);
        b.push_back(uint8_t(s.size() >> 8));
        b.push_back(uint8_t(s.size()));
        b.insert(b.end(), s.begin(), s.end());
    };
    utf8(name);                                      // #1
    b.insert(b.end(), {7, 0, 1});                    // #2 Class
    utf8(method);                                    // #3
    utf8("([Ljava/lang/String;)V");                  // #4
    b.insert(b.end(), {0, 0x21, 0, 2, 0, 0, 0, 0});  // access, this, super, interfaces
    b.insert(b.end(), {0, 0});                       // fields
    b.insert(b.end(), {0, 1, 0, 9, 0, 3, 0, 4, 0, 0});  // one method, no attributes
    b.insert(b.end(), {0, 0});                          // class attributes
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                             std::streamsize(b.size()));
}

struct Dir {
    fs::path path = fs::temp_directory_path() / ("dbk_launch_" + std::to_string(getpid()));
    Dir() { fs::create_directories(path); }
    ~Dir() { fs::remove_all(path); }
};

TEST(JavaLaunchLine, TheExamplesLines) {
    Dir d;
    fs::path cls = d.path / "Hello.CLASS";  // capitals count as class
    writeClass(cls, "demo/Hello", "main");
    JavaLaunch l;
    ASSERT_TRUE(buildJavaLaunchLine(cls.string(), "a b", "", noFullPath, l));
    EXPECT_EQ(l.line, " demo.Hello a b");
    EXPECT_TRUE(l.mainFlag);
    EXPECT_EQ(l.mainClassName, "demo.Hello");
    EXPECT_EQ(l.line.find(".class"), std::string::npos);
    ASSERT_TRUE(buildJavaLaunchLine(cls.string(), "", "-verbose", noFullPath, l));
    EXPECT_EQ(l.line, "-verbose demo.Hello ");
    // A page: the applet viewer with the page's full path behind three backslashes.
    auto full = [](const std::string&, std::string& out) {
        out = "C:\\web\\x.html";
        return true;
    };
    ASSERT_TRUE(buildJavaLaunchLine("x.html", "A", "O", full, l));
    EXPECT_EQ(l.line, "O sun.applet.AppletViewer File:\\\\\\C:\\web\\x.html A");
    EXPECT_TRUE(l.applet);
    EXPECT_TRUE(l.mainFlag);
    ASSERT_TRUE(buildJavaLaunchLine("y.HTM", "", "", noFullPath, l));
    EXPECT_EQ(l.line, " sun.applet.AppletViewer y.HTM ");
    EXPECT_FALSE(buildJavaLaunchLine("prog.exe", "", "", noFullPath, l));
    EXPECT_FALSE(buildJavaLaunchLine("noext", "", "", noFullPath, l));
}

TEST(JavaLaunchLine, NoMainNoFileAndOptionLikeNamesAreRefused) {
    Dir d;
    writeClass(d.path / "NoMain.class", "NoMain", "run");
    writeClass(d.path / "Dash.class", "-x", "main");
    JavaLaunch l;
    ASSERT_TRUE(buildJavaLaunchLine((d.path / "NoMain.class").string(), "", "", noFullPath, l));
    EXPECT_FALSE(l.mainFlag);
    ASSERT_TRUE(buildJavaLaunchLine((d.path / "Dash.class").string(), "", "", noFullPath, l));
    EXPECT_FALSE(l.mainFlag);  // would reach the VM as an option
    ASSERT_TRUE(buildJavaLaunchLine("C:\\no\\where\\Gone.class", "1", "", noFullPath, l));
    EXPECT_FALSE(l.mainFlag);
    EXPECT_EQ(l.mainClassName, "Gone");
    EXPECT_EQ(l.line, " Gone 1");
}

TEST(JavaLaunchLine, APagePathWithBlanksStaysOneArgument) {
    auto full = [](const std::string&, std::string& out) {
        out = "C:\\My Pages\\a b\\";
        return true;
    };
    JavaLaunch l;
    ASSERT_TRUE(buildJavaLaunchLine("p.html", "", "", full, l));
    // Backslashes before the closing quote are doubled so the quote ends the argument.
    EXPECT_EQ(l.line, " sun.applet.AppletViewer \"File:\\\\\\C:\\My Pages\\a b\\\\\" ");
}

TEST(JavaLaunchLine, QuotingFollowsTheRunTimeLibrarysRules) {
#ifndef DBK_PYTHON3
    GTEST_SKIP() << "Python is a reference of the native trees";
#else
    const char* args[] = {"plain",   "two words", "",          "tab\there", "q\"uote",
                          "end\\",   "sp end\\",  "a\\\\\"b",  "\\\\srv\\x y", "\"",
                          "a\\b c\\\\"};
    // One run of list2cmdline over every argument (NUL-separated in a file, so no shell quoting
    // stands between).
    fs::path in = fs::temp_directory_path() / ("dbk_q_" + std::to_string(getpid()));
    {
        std::ofstream f(in, std::ios::binary);
        for (const char* a : args) f << a << '\0';
    }
    std::string cmd = std::string(DBK_PYTHON3) +
                      " -c \"import sys,subprocess;a=open(sys.argv[1],'rb').read().decode()"
                      ".split(chr(0))[:-1];sys.stdout.write(chr(0).join(subprocess.list2cmdline("
                      "[x]) for x in a))\" " +
                      in.string();
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_TRUE(p);
    std::string out;
    char buf[256];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    fs::remove(in);
    size_t at = 0;
    for (const char* a : args) {
        size_t end = out.find('\0', at);
        std::string want = out.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? out.size() : end + 1;
        EXPECT_EQ(quoteLaunchArgument(a), want) << a;
    }
#endif
}

}  // namespace
