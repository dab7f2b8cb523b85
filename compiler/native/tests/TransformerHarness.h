// TransformerHarness: compiles small sources against the class library, then translates a class
// the way the lowering's class step begins (unit, object type, the class and its members, the
// interface slots) with the stand-in code generator, capturing the trace.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BE.h"
#include "BackEndNatives.h"
#include "BackEndTrace.h"
#include "ClassSymbol.h"
#include "CompileDriver.h"
#include "Console.h"
#include "FileEntry.h"
#include "LoweringContext.h"
#include "Name.h"
#include "NativeTransformer.h"
#include "RecordingBackEnd.h"
#include "Scope.h"
#include "SlotObject.h"
#include "SymbolNameRegistry.h"
#include "Type.h"
#include "tests/CompilerWorld.h"

namespace kavo::test {

class TransformerHarness : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!CompilerWorld::haveLibrary()) GTEST_SKIP() << "no class library";
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir + "/src");
        std::filesystem::create_directories(dir + "/out");
        world = std::make_unique<CompilerWorld>();
        CompilerWorld::context().options.quiet = true;
        driver.setClassPath(CompilerWorld::libraryPath());
        driver.setSourceRoot(StoreView::make(FileEntry::make(dir + "/src")));
        BackEndNatives::install(&standIn);
        standIn.startBackEnd();
        SymbolNameRegistry::clear();
    }
    void TearDown() override {
        Console::captureOutput(nullptr);
        BackEndNatives::install(nullptr);
        SlotObject::resetAllSlots();
        SymbolNameRegistry::clear();
        world.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    // Compiles the sources (name, text); every compile must succeed.
    void compile(const std::vector<std::pair<std::string, std::string>>& sources) {
        std::vector<StoreRef> stores;
        for (const auto& [name, text] : sources) {
            std::string path = dir + "/src/" + name;
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            std::ofstream(path, std::ios::binary) << text;
            stores.push_back(FileEntry::make(path));
        }
        driver.compile(stores, FileEntry::make(dir + "/out"), &reporter);
        ASSERT_EQ(reporter.errorCount(), 0) << reporter.printed;
    }

    static ClassSymbol* classNamed(const std::string& fullName) {
        auto& classes = CompilerWorld::context().classes;
        auto it = classes.find(Name::internByteArray(std::string_view(fullName)));
        return it == classes.end() ? nullptr : it->second;
    }
    static Symbol* member(ClassSymbol* c, const std::string& name) {
        Symbol* e = c->members->lookup(Name::internByteArray(std::string_view(name)));
        return e->scope ? e->origin : nullptr;
    }

    // Opens a class compilation for c and translates it; the context is kept for further
    // requests until finish().
    void begin(ClassSymbol* c) {
        std::string path = "src/" + c->name->str() + ".java";
        BE::beginCompilation(path, static_cast<int32_t>(path.size()), 0, 0);
        NativeTransformer::declarePrimitiveTypes();
        context = root.withKind(LoweringContext::kClass);
        context.compiledClass = context.currentClass = c;
        context.unit = NativeTransformer::transUnit(c->type);
        BE::beginUnit(c->unitSymbol);
        c->type->setSlot(BE::genObjectType(context.unit, NativeTransformer::classKindFlags(c)));
        NativeTransformer::transDefinition(c, context);
        interfaces = InterfaceSlots();
        NativeTransformer::addInterfaceFields(c, context, interfaces);
    }
    void finish(ClassSymbol* c) {
        BE::endCompilation(c->unitSymbol, c->type->slot(), 0);
        SlotObject::resetAllSlots();
    }
    // The trace of translating c with -printtree (and -verbose when asked).
    std::string trace(ClassSymbol* c, bool verbose) {
        Options& o = CompilerWorld::context().options;
        o.printTree = true;
        o.verbose = verbose;
        std::string out;
        Console::captureOutput(&out);
        begin(c);
        finish(c);
        Console::captureOutput(nullptr);
        o.printTree = o.verbose = false;
        return out;
    }

    // One folder per test (CTest may run the tests at the same time), absolute, since tests of
    // the files the native path writes change the current directory.
    const std::string dir =
        std::filesystem::absolute(std::string("native-transform-") +
                                  ::testing::UnitTest::GetInstance()->current_test_info()->name())
            .string();
    CompileDriver driver;
    std::unique_ptr<CompilerWorld> world;
    RecordingBackEnd standIn;
    // The compile's reporter, also the reporter of what the native path reports.
    MarkingReporter reporter;
    LoweringContext root;
    LoweringContext context;
    InterfaceSlots interfaces;
};

}  // namespace kavo::test
