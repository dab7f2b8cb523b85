// Fuzz target: whole compiles of arbitrary source text against the generated class library, one
// after another through one compile driver as an IDE keeps it: parsing, declaration, checking,
// inner-class flattening and code generation into an in-memory output folder.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ByteArrayStore.h"
#include "CompileDriver.h"
#include "CompilerStartup.h"
#include "StoreView.h"
#include "tests/CompilerWorld.h"

namespace {

struct Service {
    kavo::CompileDriver driver;
    std::unique_ptr<kavo::test::CompilerWorld> world;
};

Service* service() {
    static Service* s = [] {
        kavo::CompilerStartup::initStatics();
        auto* made = new Service();
        made->world = std::make_unique<kavo::test::CompilerWorld>();
        kavo::test::CompilerWorld::context().options.quiet = true;
        kavo::StoreView::compileDriver = &made->driver;
        made->driver.setClassPath(kavo::test::CompilerWorld::libraryPath());
        return made;
    }();
    return s;
}

}  // namespace

// Symbols and types live in the run arena until the process ends and each compile's trees are
// given back when it ends, so a leak check after every input finds nothing and would take most of
// the fuzzing time: it is off unless the command line
// asks for it (a later -detect_leaks wins).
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
    if (!kavo::test::CompilerWorld::haveLibrary()) return 0;
    Service* s = service();
    auto sources = kavo::ByteArrayStore::make(nullptr, "src");
    sources->makeDirectory();
    auto file = kavo::ByteArrayStore::make(sources, "Fuzz.java");
    file->write(std::span<const uint8_t>(data, size));
    auto out = kavo::ByteArrayStore::make(nullptr, "out");
    out->makeDirectory();
    kavo::test::MarkingReporter reporter;
    // Errors in the source are reported; an internal fault escapes as an exception and ends the
    // run as a finding.
    s->driver.compile({file}, out, &reporter);
    return 0;
}
