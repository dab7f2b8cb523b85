// AnalysisHarness.cpp: the analysis runner and dumper of the tests.
#include "AnalysisHarness.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "JitFault.h"

namespace jittest {

namespace {

// The exit block is a member of the state and is known by its address, so that test comes before
// startPc is read.
std::string PcOf(const jit::JitCompileState& st, const jit::JitBlock* b) {
    if (!b) return "-";
    if (b == &st.exitBlock) return "exit";
    return std::to_string(b->startPc);
}

// The depth is the base-2 logarithm of the weight, rounded up: 512 gives 9, 1024 gives 10, 1025
// gives 11. A weight of 0 prints as -1, and the bound of 31 keeps the shift defined.
std::string Line(const jit::JitCompileState& st, const jit::JitBlock* b) {
    int depth = 0;
    while (depth < 31 && (1u << depth) < b->weight) ++depth;
    char buf[200];
    std::snprintf(buf, sizeof buf, "%s d=%d in=%d out=%d try=%d br=%s ft=%s [%02x]",
                  PcOf(st, b).c_str(), b->weight ? depth : -1, b->entryHeight, b->exitHeight,
                  b->tryState, PcOf(st, b->branch).c_str(), PcOf(st, b->fallThrough).c_str(),
                  b->flags);
    return buf;
}

}  // namespace

// The trailing space in the prefix stops pc 5 from matching the line of block 50.
std::string AnalysisRun::Block(int pc) const {
    std::string prefix = std::to_string(pc);
    prefix += ' ';
    for (const std::string& b : blocks)
        if (b.compare(0, prefix.size(), prefix) == 0) return b;
    return {};
}

AnalysisRun Analyze(const jit::JitMethodView& view) {
    auto st = std::make_unique<jit::JitCompileState>();
    st->method = &view;
    AnalysisRun run;
    // A fault can end the passes early, so the fields of the state read below may still be null.
    run.finished = jit::JitRunGuarded(jit::RunAnalysis, st.get(), &run.answer, &run.fault) != 0;
    if (st->message) run.message.assign(st->message, std::strlen(st->message));
    for (const jit::JitBlock* b = st->firstBlock; b; b = b->next)
        run.blocks.push_back(Line(*st, b));
    // The exit block is not linked into the list, so it is added by hand, last, and only when some
    // path reached it.
    if (st->exitBlock.flags & jit::BLOCK_REACHED) run.blocks.push_back(Line(*st, &st->exitBlock));
    for (uint32_t i = 0; i < view.localWords && st->localKinds; ++i) {
        run.kinds.push_back(st->localKinds[i]);
        run.weights.push_back(st->localWeights[i]);
    }
    if (st->info) run.scratch = st->info->scratchSize;
    run.inlineMap = st->map == st->inlineMap;
    // What the tests look at has been copied into run by now, as the message and the block lines
    // depend on the state.
    if (st->code.start) jit::gJitHost.free(st->code.start);
    if (st->info) jit::gJitHost.free(st->info);
    jit::FreeCompileState(st.get());
    return run;
}

HandMethod::HandMethod(std::vector<uint8_t> code, uint32_t maxStack, uint32_t maxLocals,
                       std::string descriptor, uint32_t access) {
    cls.name.assign("app/Hand", 8);
    cls.sourceFile.assign("Hand.java", 9);
    // An empty entry takes index 0, since constant pool indexes start at 1.
    cls.pool.emplace_back();
    method.name.assign(1, 'm');
    method.descriptor = std::move(descriptor);
    method.access = access;
    method.maxStack = maxStack;
    method.maxLocals = maxLocals;
    method.code = std::move(code);
}

const TestClass& CompiledClass(const std::string& name) {
    // Classes stay loaded for the whole test run, failed reads included. Map nodes do not move, so
    // references handed out earlier stay valid.
    static std::map<std::string, TestClass> loaded;
    auto it = loaded.find(name);
    if (it == loaded.end()) {
        TestClass cls;
        std::string path = JIT_TEST_CLASSES;
        path.append("/").append(name).append(".class");
        if (!ReadClassFile(path, &cls)) cls.name = path;  // names the file that failed
        it = loaded.emplace(name, std::move(cls)).first;
    }
    return it->second;
}

AnalysisRun AnalyzeJavac(const std::string& method, TestPool* pool) {
    const TestClass& cls = CompiledClass("Analysis");
    TestPool fresh;
    const TestMethod* m = cls.Find(method);
    // An unknown method gives a default run, whose finished is false, so the caller's first
    // assertion fails.
    if (!m) return {};
    return Analyze(MakeView(cls, *m, pool ? pool : &fresh));
}

}  // namespace jittest
