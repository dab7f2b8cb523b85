// Fuzz target: the parser with its tree-building actions over arbitrary source bytes, as a
// compilation unit or (first byte 1, then the text) as one expression.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CompilerMessage.h"
#include "CompilerStartup.h"
#include "Diagnostics.h"
#include "IErrorReporter.h"
#include "ObjectBuffer.h"
#include "SourceParser.h"
#include "SourceScanner.h"
#include "TreeBuildingActions.h"
#include "TreeNode.h"

namespace {

class CountingReporter : public kavo::IErrorReporter {
  public:
    int reports = 0;
    void print(std::string_view) override {}
    void println(std::string_view) override {}
    void error(const kavo::StoreRef&, int32_t, const kavo::CompilerMessage&) override { ++reports; }
    void warning(const kavo::StoreRef&, int32_t, const kavo::CompilerMessage&) override {
        ++reports;
    }
    int32_t errorCount() override { return 0; }  // never reaches the limit: every error is seen
    int32_t warningCount() override { return 0; }
};

}  // namespace

// The trees live in the run arena and stay reachable until the process ends, so a leak check
// after every input finds nothing and would take most of the fuzzing time: it is off unless the
// command line asks for it (a later -detect_leaks wins).
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static std::vector<char*> args(*argv, *argv + *argc);
    static char noLeakCheck[] = "-detect_leaks=0";
    args.insert(args.begin() + 1, noLeakCheck);
    args.push_back(nullptr);
    *argc = static_cast<int>(args.size()) - 1;
    *argv = args.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CountingReporter* reporter = [] {
        kavo::CompilerStartup::initStatics();
        return new CountingReporter();
    }();
    kavo::Diagnostics::setReporter(reporter);
    bool expression = size > 0 && data[0] == 1;
    if (expression) {
        ++data;
        --size;
    }
    kavo::SourceScanner scanner(data, size, std::nullopt);
    kavo::TreeBuildingActions actions;
    kavo::SourceParser parser(&scanner, &actions);
    if (expression) {
        if (parser.parseExpression() == nullptr) __builtin_trap();
    } else {
        kavo::ObjectBuffer* defs = parser.parseCompilationUnit();
        for (kavo::TreeNode* t : kavo::TreeBuildingActions::takeTrees(defs))
            if (t == nullptr) __builtin_trap();
        // A whole unit is parsed to its end.
        if (scanner.token != kavo::Tokens::kEndOfInput) __builtin_trap();
    }
    return 0;
}
