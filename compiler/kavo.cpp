// Process entry of kavo: initialises the compiler's static state, installs the native code
// generator, then hands the arguments to CompilerMain on a thread with a large stack (deeply
// nested sources recurse deeply).
#include <exception>
#include <string>
#include <vector>

#include "BackEndNatives.h"
#include "CompilerMain.h"
#include "CompilerStartup.h"
#include "RecordingBackEnd.h"

#ifndef _WIN32
#include <pthread.h>
#include <csignal>
#endif

namespace {

struct Run {
    std::vector<std::string> args;
    int status = 0;
};

void runCompiler(Run& run) {
    try {
        kavo::CompilerStartup::initStatics();
        // The native path's code generator: the stand-in of platform/codegen.
        kavo::BackEndNatives::install(&kavo::RecordingBackEnd::instance());
    } catch (const std::exception& e) {
        run.status = kavo::CompilerMain::internalErrorHandler(e.what());
        return;
    }
    run.status = kavo::CompilerMain::main(run.args);
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
#define KAVO_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KAVO_ASAN 1
#endif
#endif
#ifdef KAVO_ASAN
constexpr size_t kCompileStack = size_t{1} << 30;
#else
constexpr size_t kCompileStack = size_t{64} << 20;
#endif

int main(int argc, char** argv) {
    Run run{std::vector<std::string>(argv + 1, argv + argc)};
#ifdef _WIN32
    // The Win32 executable's main thread is linked with a 64 MB stack.
    runCompiler(run);
#else
    // A write past the file-size limit fails with an error (reported as 701) instead of ending
    // the process.
    std::signal(SIGXFSZ, SIG_IGN);
    // Same 64 MB as the Win32 build (1 GB under AddressSanitizer, whose frames are several times
    // larger); fall back to the main thread if no such thread can start.
    pthread_attr_t attr;
    pthread_t thread;
    bool started = false;
    if (pthread_attr_init(&attr) == 0) {
        if (pthread_attr_setstacksize(&attr, kCompileStack) == 0) {
            auto body = [](void* p) -> void* {
                runCompiler(*static_cast<Run*>(p));
                return nullptr;
            };
            started = pthread_create(&thread, &attr, body, &run) == 0;
        }
        pthread_attr_destroy(&attr);
    }
    if (started) {
        pthread_join(thread, nullptr);
    } else {
        runCompiler(run);
    }
#endif
    return run.status;
}
