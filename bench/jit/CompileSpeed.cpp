// CompileSpeed.cpp: compiles every method of every class file under a folder with the JIT's
// analysis and translation stages, several rounds, and reports bytecode bytes compiled per
// millisecond (the best round).
//
// usage: velojit_compile_bench <class folder> [rounds]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "JCodegen.h"
#include "JCompile.h"
#include "JitTranslate.h"
#include "TestClassFile.h"

// Reads and parses the class files once, up front, so the clock covers only building each method's
// pool and view, compiling it and freeing the result. The JIT's hooks and register mask tables are
// set up before the first compile. Each round starts its counters afresh, so the printed counts
// and failure reasons are those of the last round, while the time is that of the fastest.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <class folder> [rounds]\n", argv[0]);
        return 2;
    }
    // Text that is not a number gives 0 from atoi, which max raises to 1, so at least one round
    // runs.
    int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    std::vector<jittest::TestClass> classes;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[1])) {
        if (entry.path().extension() != ".class") continue;
        jittest::TestClass cls;
        if (jittest::ReadClassFile(entry.path().string(), &cls)) classes.push_back(std::move(cls));
    }
    // The code block shrinks in place, as with the virtual machine's allocator.
    jit::gJitHost.realloc = [](void* q, size_t) -> void* { return q; };
    jit::gJitTranslate = jit::TranslateCompiledMethod;
    jit::BuildRegisterMaskTables();
    size_t methods = 0, compiled = 0;
    uint64_t bytes = 0;
    std::map<std::string, int> failures;
    double best = 0;
    for (int round = 0; round < rounds; ++round) {
        methods = compiled = 0;
        bytes = 0;
        failures.clear();
        auto start = std::chrono::steady_clock::now();
        for (const jittest::TestClass& cls : classes) {
            for (const jittest::TestMethod& m : cls.methods) {
                // Methods without bytecode, such as abstract and native ones, are left out of the
                // method count too.
                if (m.code.empty()) continue;
                ++methods;
                // The view is made with a pointer to this pool, so the pool has to live until
                // CompileMethod has returned.
                jittest::TestPool pool;
                jit::JitMethodView view = jittest::MakeView(cls, m, &pool);
                uint8_t* code = nullptr;
                jit::CompiledCodeInfo* info = nullptr;
                const char* message = nullptr;
                if (jit::CompileMethod(&view, &code, &info, &message, nullptr)) {
                    ++compiled;
                    bytes += m.code.size();
                    jit::gJitHost.free(code);
                    jit::gJitHost.free(info);
                } else {
                    // A std::string key cannot be built from a null pointer, hence the substitute
                    // text.
                    ++failures[message ? message : "(no message)"];
                }
            }
        }
        double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        // The first round sets the starting value; compared with the initial 0, no time would ever
        // be smaller.
        if (round == 0 || ms < best) best = ms;
    }
    std::printf("%zu classes, %zu methods, %zu compiled (%llu bytecode bytes)\n", classes.size(),
                methods, compiled, static_cast<unsigned long long>(bytes));
    for (const auto& [message, count] : failures)
        std::printf("  not compiled: %d x %s\n", count, message.c_str());
    std::printf("best of %d rounds: %.1f ms, %.0f bytecode bytes per ms\n", rounds, best,
                best > 0 ? bytes / best : 0.0);
    return 0;
}
