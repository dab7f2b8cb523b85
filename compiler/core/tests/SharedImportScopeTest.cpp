// Units with the same imports on demand share one import scope: each unit must still see what its
// own imports gave at the time they were made (the entry order that decides which classes an
// ambiguity names first, and a package that gains a class between two units' imports).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "CompileDriver.h"
#include "FileEntry.h"
#include "StoreView.h"
#include "tests/CompilerWorld.h"
#include "tests/ServiceFixture.h"

namespace kavo {
namespace {

using test::MarkingReporter;

class SharedImportScopeTest : public test::ServiceFixture {
  protected:
    SharedImportScopeTest() : ServiceFixture("shared-import-scope") {}

    // Every diagnostic in the order reported, as "line: number text".
    std::string compile(const std::vector<StoreRef>& sources) {
        MarkingReporter reporter;
        driver.compile(sources, FileEntry::make(dir + "/out"), &reporter);
        return diagnosticText(reporter);
    }
};

TEST_F(SharedImportScopeTest, EachUnitSeesWhatItsOwnImportsGave) {
    std::vector<StoreRef> units = {
        source("p/X.java", "package p;\npublic class X { }\n"),
        source("p/Only.java", "package p;\npublic class Only { }\n"),
        source("q/X.java", "package q;\npublic class X { }\n"),
        // The same imports in three units of three packages, then in the other order: the
        // ambiguity names the class imported last first.
        source("a/U1.java", "package a;\nimport p.*;\nimport q.*;\nclass U1 {\n    X x;\n}\n"),
        source("b/U2.java", "package b;\nimport p.*;\nimport q.*;\nclass U2 {\n\n    X x;\n}\n"),
        source("c/U3.java",
               "package c;\nimport q.*;\nimport p.*;\nclass U3 {\n    Only o;\n\n\n    X x;\n}\n"),
        // A prefix of the first units' imports: p.X alone, no ambiguity.
        source("d/U4.java", "package d;\nimport p.*;\nclass U4 {\n    Only o;\n    X x;\n}\n"),
        // Imports r.* before r/Stuff.java (which also declares Hidden) is compiled on demand:
        // Hidden is not found.
        source("f/U6.java", "package f;\nimport r.*;\nclass U6 {\n\n\n\n\n\n\n    Hidden h;\n}\n"),
        source("e/U5.java", "package e;\nimport r.*;\nclass U5 {\n    Stuff s;\n}\n"),
        // The same import after that compile: Hidden is found, and is not public.
        source("g/U7.java",
               "package g;\nimport r.*;\nclass U7 {\n\n\n\n\n\n\n\n\n\n    Hidden h;\n}\n"),
    };
    source("r/Stuff.java", "package r;\npublic class Stuff { }\nclass Hidden { }\n");
    EXPECT_EQ(compile(units),
              "5: 304 reference to X is ambiguous; both class q.X in package q and class p.X in "
              "package p match\n"
              "6: 304 reference to X is ambiguous; both class q.X in package q and class p.X in "
              "package p match\n"
              "8: 304 reference to X is ambiguous; both class p.X in package p and class q.X in "
              "package q match\n"
              "10: 300 class Hidden not found in class f.U6\n"
              "13: 307 class r.Hidden is not public in package r; cannot be accessed from outside "
              "package\n");
}

}  // namespace
}  // namespace kavo
