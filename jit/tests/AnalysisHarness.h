// AnalysisHarness.h: runs the analysis passes on a method and dumps what they found.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "JCompile.h"
#include "TestClassFile.h"

namespace jittest {

struct AnalysisRun {
    bool finished = false;  // no fault was raised
    int answer = 0;         // the pipeline's answer when finished
    uint32_t fault = 0;
    std::string message;
    // One line per block: "pc d=<depth> in=<entry height> out=<exit height> try=<try state>
    // br=<branch pc> ft=<fall-through pc> [flags]"; the exit block's pc is "exit".
    std::vector<std::string> blocks;
    std::vector<int> kinds;
    std::vector<int> weights;
    int scratch = 0;
    bool inlineMap = false;
    std::string Block(int pc) const;  // the line of the block at pc, empty when none
};

AnalysisRun Analyze(const jit::JitMethodView& view);

// A hand-made method over a class's pool.
struct HandMethod {
    TestClass cls;
    TestMethod method;
    TestPool pool;
    HandMethod(std::vector<uint8_t> code, uint32_t maxStack, uint32_t maxLocals,
               std::string descriptor = "()V", uint32_t access = 0x0008);
    jit::JitMethodView View() { return MakeView(cls, method, &pool); }
};

// Loads a class the test build compiled with javac.
const TestClass& CompiledClass(const std::string& name);

// Analyses a method of the javac-built class Analysis over a fresh pool (or the given one).
AnalysisRun AnalyzeJavac(const std::string& method, TestPool* pool = nullptr);

}  // namespace jittest
