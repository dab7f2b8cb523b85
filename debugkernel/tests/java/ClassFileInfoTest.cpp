// The launch's class-file reader against class files made by javac (checked with javap), and
// against every truncation of one.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ClassFileInfo.h"

using namespace dbk;
namespace fs = std::filesystem;

namespace {

#ifdef DBK_JAVAC
std::string run(const std::string& cmd) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

// Compiles sources into a fresh folder; answers the folder.
fs::path compile(const std::string& name, const std::string& source) {
    fs::path dir = fs::temp_directory_path() / ("dbk_cfi_" + name + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / (name + ".java")) << source;
    std::string cmd = std::string(DBK_JAVAC) + " -source 8 -target 8 -Xlint:-options -g -d " +
                      dir.string() + " " + (dir / (name + ".java")).string() + " 2>&1";
    run(cmd);
    return dir;
}
#endif

TEST(ClassFileInfo, ReadsTheNameAndMainOfJavacsClassFiles) {
#ifndef DBK_JAVAC
    GTEST_SKIP() << "javac is a reference of the native trees";
#else
    fs::path dir = compile("Hello",
                           "package demo;\n"
                           "public class Hello implements Runnable {\n"
                           "  static final long BIG = 1L << 40; static final double D = 2.5;\n"
                           "  static final String S = \"text\"; int x; float f = 1.5f;\n"
                           "  public void run() {}\n"
                           "  public static void MAIN(String[] a) {}\n"
                           "}\n");
    fs::path cls = dir / "demo" / "Hello.class";
    ClassFileInfo info;
    ASSERT_TRUE(info.read(cls.string().c_str()));
    ASSERT_TRUE(info.className());
    EXPECT_STREQ(info.className(), "demo/Hello");
    EXPECT_EQ(info.hasMethod("main"), 1);  // MAIN: case does not matter
    EXPECT_EQ(info.hasMethod("init"), 0);
    // javap's reading of the same file.
    std::string javap = run(std::string(DBK_JAVAP) + " -v " + cls.string() + " 2>&1");
    EXPECT_NE(javap.find("this_class: #" + std::to_string(info.thisClass)), std::string::npos);
    EXPECT_NE(javap.find("// demo/Hello"), std::string::npos);
    EXPECT_NE(javap.find("interfaces: " + std::to_string(info.interfaces.size()) + ", fields: " +
                         std::to_string(info.fields.size()) + ", methods: " +
                         std::to_string(info.methods.size())),
              std::string::npos);

    // Every truncation before the class's own attributes (which the reader does not need: a
    // SourceFile attribute of 8 bytes and their count) reads nothing past the end and names no
    // class.
    std::ifstream in(cls, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(bytes.size(), 10u);
    for (size_t n = 0; n < bytes.size(); ++n) {
        ClassFileInfo t;
        bool complete = n >= bytes.size() - 10;
        EXPECT_EQ(t.parse(bytes.data(), n), complete) << n;
        EXPECT_EQ(t.className() != nullptr, complete) << n;
        EXPECT_EQ(t.hasMethod("main"), complete ? 1 : 0) << n;
    }
    fs::remove_all(dir);
#endif
}

TEST(ClassFileInfo, DamagedFilesNameNoClass) {
    ClassFileInfo info;
    EXPECT_FALSE(info.read("/nonexistent/dir/X.class"));
    EXPECT_FALSE(info.ok());
    // Magic, version, a pool of 3: Utf8 "A", Class #1; this_class names entry 9 (outside).
    const uint8_t outside[] = {0xCA, 0xFE, 0xBA, 0xBE, 0, 3, 0, 45, 0, 3, 1, 0, 1, 'A', 7, 0, 1,
                               0, 0x21, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_FALSE(info.parse(outside, sizeof outside));
    EXPECT_TRUE(info.ok());
    EXPECT_EQ(info.className(), nullptr);
    uint8_t good[sizeof outside];
    std::memcpy(good, outside, sizeof good);
    good[20] = 2;  // this_class #2
    EXPECT_TRUE(info.parse(good, sizeof good));
    EXPECT_STREQ(info.className(), "A");
    EXPECT_EQ(info.hasMethod("main"), 0);
    good[10] = 19;  // an unknown tag
    EXPECT_FALSE(info.parse(good, sizeof good));
    good[10] = 1;
    good[20] = 1;  // this_class names the Utf8 entry, not a Class
    EXPECT_FALSE(info.parse(good, sizeof good));
}

}  // namespace
