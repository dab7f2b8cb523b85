// JitPanic.cpp: panic and assertion reports; the memory services' defaults.
#include "JitPanic.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "JitState.h"

namespace jit {

// Holds the replaceable memory services, preset to the C library, and ends the process with a
// message on standard output when an assertion fails.
JitHost gJitHost = {std::malloc, std::calloc, std::realloc, std::free, nullptr};

void BeginPanic() {
    if (gJitHost.beforePanic) gJitHost.beforePanic();
}

void Panic(const char* format, ...) {
    char buffer[256];
    std::fputs("\n*** panic: ", stdout);
    va_list args;
    va_start(args, format);
    // Cuts a message to 255 characters plus the ending 0, so long file paths may be truncated.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    std::fputs(buffer, stdout);
    std::fputs("\n", stdout);
    std::fflush(stdout);
    std::abort();
}

void AssertionFailure(const char* file, int line) {
    BeginPanic();
    Panic("\"%s\", line %d: assertion failure\n", file, line);
}

}  // namespace jit
