// ServiceFixture: one compile service for a test, over a folder of its own: sources in DIR/src
// (also on the class path, so that a class found there only as a source is compiled on demand),
// class files into DIR/out; the folder is removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CompileDriver.h"
#include "FileEntry.h"
#include "StoreView.h"
#include "tests/CompilerWorld.h"

namespace kavo::test {

class ServiceFixture : public ::testing::Test {
  protected:
    explicit ServiceFixture(std::string folder) : dir(std::move(folder)) {}

    void SetUp() override {
        if (!CompilerWorld::haveLibrary()) GTEST_SKIP() << "no class library";
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir + "/src");
        std::filesystem::create_directories(dir + "/out");
        world = std::make_unique<CompilerWorld>();
        CompilerWorld::context().options.quiet = true;
        StoreView::compileDriver = &driver;
        std::vector<StoreRef> path = {StoreView::make(FileEntry::make(dir + "/src"))};
        for (const StoreRef& e : CompilerWorld::libraryPath()) path.push_back(e);
        driver.setClassPath(path);
        driver.setSourceRoot(StoreView::make(FileEntry::make(dir + "/src")));
    }
    void TearDown() override {
        world.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    // Writes DIR/src/NAME (its folders made as needed) and answers it.
    StoreRef source(const std::string& name, const std::string& text) {
        std::string path = dir + "/src/" + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return FileEntry::make(path);
    }

    // Every diagnostic in the order reported, as "line: number text".
    static std::string diagnosticText(const MarkingReporter& reporter) {
        std::string text;
        for (size_t i = 0; i < reporter.marks.size(); ++i) {
            const std::u16string& t = reporter.texts[i];
            text += std::to_string(reporter.marks[i].line) + ": " +
                    std::to_string(reporter.marks[i].number) + " " +
                    std::string(t.begin(), t.end()) + "\n";
        }
        return text;
    }

    const std::string dir;
    CompileDriver driver;
    std::unique_ptr<CompilerWorld> world;
};

}  // namespace kavo::test
