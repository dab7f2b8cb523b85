// CompilerWorld: a fresh compiler world for one test (predefined environment, class table,
// class-file manager, options, class path and source root), put back as it was afterwards.
#pragma once

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "ClassFileManager.h"
#include "CompilationUnitNode.h"
#include "CompilerContext.h"
#include "CompilerMessage.h"
#include "Diagnostics.h"
#include "StoreView.h"
#include "TypeEnvironment.h"
#include "ZipStore.h"

#ifndef KAVO_CLASSES_ZIP
#define KAVO_CLASSES_ZIP ""  // no JDK at configure time: no class library
#endif

namespace kavo::test {

// One reported diagnostic: error or warning, message number, line.
struct Mark {
    bool isError;
    int number;
    int line;

    bool operator<(const Mark& o) const {
        return std::tie(line, number, isError) < std::tie(o.line, o.number, o.isError);
    }
    bool operator==(const Mark& o) const = default;
};

// Records every diagnostic with its message number, line and text.
class MarkingReporter : public IErrorReporter {
  public:
    std::vector<Mark> marks;
    std::vector<std::u16string> texts;
    std::string printed;

    void print(std::string_view text) override { printed += text; }
    void println(std::string_view text) override {
        printed += text;
        printed += '\n';
    }
    void error(const StoreRef&, int32_t position, const CompilerMessage& message) override {
        marks.push_back({true, message.getNumber(), position >> 10});
        texts.push_back(message.getText());
        ++errors;
    }
    void warning(const StoreRef&, int32_t position, const CompilerMessage& message) override {
        marks.push_back({false, message.getNumber(), position >> 10});
        texts.push_back(message.getText());
        ++warnings;
    }
    int32_t errorCount() override { return errors; }
    int32_t warningCount() override { return warnings; }

  private:
    int32_t errors = 0;
    int32_t warnings = 0;
};

class CompilerWorld {
  public:
    CompilerWorld() : savedManager(context().classFileManager) {
        context().classFileManager = manager.get();
        context().classes.clear();
        context().sourceClasses.clear();
        context().options = Options{};
        context().makeBasicEnvironment();
        savedClassPath = context().classPath;
        savedRoot = context().sourceRoot;
        CompilationUnitNode::pendingUnits.clear();
    }
    ~CompilerWorld() {
        StoreView::compileDriver = nullptr;
        context().classPath = savedClassPath;
        context().sourceRoot = savedRoot;
        context().classes.clear();
        context().sourceClasses.clear();
        context().classFileManager = savedManager;
        context().options = Options{};
        CompilationUnitNode::pendingUnits.clear();
        Diagnostics::setReporter(nullptr);
    }
    CompilerWorld(const CompilerWorld&) = delete;
    CompilerWorld& operator=(const CompilerWorld&) = delete;

    static CompilerContext& context() { return CompilerContext::instance(); }
    static bool haveLibrary() { return !std::string(KAVO_CLASSES_ZIP).empty(); }
    // The generated class library as the class path, seen as the command line sees it.
    static std::vector<StoreRef> libraryPath() {
        return {StoreView::make(ZipStore::make(KAVO_CLASSES_ZIP))};
    }

  private:
    TypeEnvironment::Snapshot snapshot;
    std::unique_ptr<ClassFileManager> manager = std::make_unique<ClassFileManager>();
    ClassFileManager* savedManager;
    std::vector<StoreRef> savedClassPath;
    StoreRef savedRoot;
};

}  // namespace kavo::test
