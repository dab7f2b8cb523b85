// JitPanic.h: the panic report and the assertion that every module of the JIT shares.
#pragma once

namespace jit {

// Tells the virtual machine that a panic message follows.
void BeginPanic();
// Prints "\n*** panic: " and the formatted message on standard output and aborts the process.
[[noreturn]] void Panic(const char* format, ...);
[[noreturn]] void AssertionFailure(const char* file, int line);

}  // namespace jit

#define JIT_ASSERT(cond)                                             \
    do {                                                             \
        if (!(cond)) jit::AssertionFailure(__FILE_NAME__, __LINE__); \
    } while (0)
