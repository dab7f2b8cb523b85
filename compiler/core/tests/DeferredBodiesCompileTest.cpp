// Compiles whose method and initializer bodies are read again when each unit is checked give
// the class files and diagnostics of compiles that keep every body from the first reading: with
// a compile on demand while a unit's bodies are loaded, nested, local and anonymous classes
// (flattened after checking), and bodies with syntax errors beside clean ones.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "CompilerMessage.h"
#include "FileEntry.h"
#include "IErrorReporter.h"
#include "tests/ServiceFixture.h"

namespace kavo {
namespace {

// Every report in order: source, line and column, number and text.
class Transcript : public IErrorReporter {
  public:
    // One string takes plain output, errors and warnings alike, so comparing two transcripts also
    // compares the order in which they arrived.
    std::string text;
    void print(std::string_view t) override { text += t; }
    void println(std::string_view t) override {
        text += t;
        text += '\n';
    }
    void error(const StoreRef& source, int32_t position, const CompilerMessage& m) override {
        add("error", source, position, m);
        ++errors;
    }
    void warning(const StoreRef& source, int32_t position, const CompilerMessage& m) override {
        add("warning", source, position, m);
        ++warnings;
    }
    int32_t errorCount() override { return errors; }
    int32_t warningCount() override { return warnings; }

  private:
    void add(const char* kind, const StoreRef& source, int32_t position, const CompilerMessage& m) {
        std::string name = source ? std::filesystem::path(source->toString()).filename().string()
                                  : std::string("-");
        const std::u16string& t = m.getText();
        text += std::string(kind) + " " + name + ":" + std::to_string(position >> 10) + ":" +
                std::to_string(position & 1023) + " " + std::to_string(m.getNumber()) + " " +
                std::string(t.begin(), t.end()) + "\n";
    }
    int32_t errors = 0;
    int32_t warnings = 0;
};

class DeferredBodiesCompileTest : public test::ServiceFixture {
  protected:
    // The running test's name goes into the fixture's name, so the tests of this class do not use
    // the same one.
    DeferredBodiesCompileTest()
        : ServiceFixture(std::string("deferred-bodies-") +
                         ::testing::UnitTest::GetInstance()->current_test_info()->name()) {}

    // What one compile leaves behind, copied into memory because the next compile empties the
    // output folder.
    struct Outcome {
        std::string diagnostics;
        std::map<std::string, std::string> classFiles;  // by file name
    };

    // Compiles the sources with bodies either deferred or kept from the first reading, and
    // collects the reports and class files. Both modes use the same driver and the same output
    // folder, so the mode flag and the folder are set up anew on each call.
    Outcome compile(const std::vector<StoreRef>& sources, bool deferring) {
        // A class file left from the eager compile would hide one that the deferred compile failed
        // to write.
        std::filesystem::remove_all(dir + "/out");
        std::filesystem::create_directories(dir + "/out");
        driver.deferringBodies = deferring;
        Transcript transcript;
        driver.compile(sources, FileEntry::make(dir + "/out"), &transcript);
        Outcome o{transcript.text, {}};
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir + "/out")) {
            if (!e.is_regular_file()) continue;
            // Binary mode keeps the bytes exact where text mode would convert line ends.
            std::ifstream in(e.path(), std::ios::binary);
            // Keyed by file name without its folder, so two classes of the same name in different
            // packages would overwrite each other. The sources in these tests avoid that.
            o.classFiles[e.path().filename().string()] =
                std::string(std::istreambuf_iterator<char>(in), {});
        }
        return o;
    }
};

TEST_F(DeferredBodiesCompileTest, ClassFilesAreTheSameWithACompileOnDemandAndNestedClasses) {
    // A mixes the body kinds that matter: static and instance initializers, a constructor, an
    // anonymous class, a member class, a local class and a second top-level class. The static
    // initializer calls B.start(), which is what brings in B.
    StoreRef a = source("p/A.java",
                        "package p;\n"
                        "public class A {\n"
                        "    static int count;\n"
                        "    static { count = B.start(); }\n"
                        "    private int v;\n"
                        "    { v = 7; }\n"
                        "    A(int x) { v += x; }\n"
                        "    int twice() { return new Object() { int get() { return v * 2; } }.hashCode(); }\n"
                        "    class In { int tag() { return v + count; } }\n"
                        "    static String describe(Object o) {\n"
                        "        class Local { String s(Object o) { return \"<\" + o + \">\"; } }\n"
                        "        return new Local().s(o);\n"
                        "    }\n"
                        "    public static void main(String[] args) {\n"
                        "        A x = new A(args.length);\n"
                        "        System.out.println(describe(x.new In()) + x.twice() + C.K);\n"
                        "    }\n"
                        "}\n"
                        "class C { static final String K = \"k\" + 1; }\n");
    // Found only as a source on the class path: compiled on demand while A is checked.
    source("p/B.java",
           "package p;\n"
           "class B {\n"
           "    static int start() {\n"
           "        Runnable r = new Runnable() { public void run() { B.class.getName(); } };\n"
           "        r.run();\n"
           "        return 3;\n"
           "    }\n"
           "}\n");
    // The eager compile is the reference. Only A is passed in both cases, so B has to be found by
    // the compiler itself.
    Outcome eager = compile({a}, false);
    Outcome deferred = compile({a}, true);
    EXPECT_EQ(deferred.diagnostics, eager.diagnostics);
    // Without this, two compiles failing in the same way would pass as equal.
    EXPECT_EQ(eager.diagnostics, "");
    // B.class and B$1.class prove that B was compiled on demand, its anonymous class included. The
    // local class is not named here, but the count and the byte comparison below cover it.
    for (const char* name : {"A.class", "A$1.class", "A$In.class", "B.class", "B$1.class", "C.class"})
        EXPECT_TRUE(eager.classFiles.count(name)) << name;
    // Equal counts come first because the lookup below adds an empty entry for a missing name.
    // With the same count and every eager file matched, the deferred compile can have no extra
    // file.
    ASSERT_EQ(deferred.classFiles.size(), eager.classFiles.size());
    for (const auto& [name, bytes] : eager.classFiles)
        EXPECT_TRUE(deferred.classFiles[name] == bytes) << name << " differs";
}

TEST_F(DeferredBodiesCompileTest, DiagnosticsAreTheSameWithSyntaxErrorsBesideCleanBodies) {
    StoreRef broken = source("Broken.java",
                             "class Broken {\n"
                             "    int f() { return missing; }\n"
                             "    void g() { int x = 1 x++; }\n"
                             "    void h() { String s = 1; }\n"
                             "    void k() { try g(); catch (RuntimeException e) { } }\n"
                             "    int m() { }\n"
                             "    static { int y = \"no\"; }\n"
                             "    void n( { }\n"
                             "    void o() { new Object() { void p() { q(); } }; }\n"
                             "}\n");
    StoreRef other = source("Other.java",
                            "class Other extends Broken {\n"
                            "    void r() { f(); undefined(); }\n"
                            "}\n");
    // The sources are passed in the same order both times, since the transcripts are compared as
    // whole texts.
    Outcome eager = compile({broken, other}, false);
    Outcome deferred = compile({broken, other}, true);
    EXPECT_EQ(deferred.diagnostics, eager.diagnostics);
    // Makes sure the compared transcripts are not simply both empty.
    EXPECT_NE(eager.diagnostics.find("error Broken.java:3:"), std::string::npos) << eager.diagnostics;
    EXPECT_NE(eager.diagnostics.find("error Other.java:2:"), std::string::npos) << eager.diagnostics;
}

}  // namespace
}  // namespace kavo
