// JitFault.h: raising a compile fault and the frame that catches every fault of a compile.
#pragma once

#include <cstdint>

namespace jit {

struct JitCompileState;

// Raises one of the JIT_*_FAULT codes; never returns.
[[noreturn]] void JitRaiseFault(uint32_t code);

// Runs body(state) inside a frame that catches every fault raised while it runs (on Win32 every
// structured exception, access violations included). Answers 1 when body ran to its end, with
// its answer in *result; 0 when a fault ended it, with the fault's code in *code.
int JitRunGuarded(int (*body)(JitCompileState*), JitCompileState* state, int* result,
                  uint32_t* code);

#ifdef _WIN32
// Unwinds the exception registrations above registration (RtlUnwind), keeping ebx, esi and edi.
void JitUnwindTo(void* registration, void* exceptionRecord);
#endif

}  // namespace jit
