// JitFaultWin32.cpp: compile faults as Win32 exceptions, caught by a hand-built SEH frame.
#include <windows.h>

#include "JitFault.h"

namespace jit {

namespace {

// The registration the system's exception dispatcher walks; the jump buffer follows it.
struct GuardFrame {
    // The system defines the first two words of a registration, so previous and handler must stay
    // first and in this order.
    GuardFrame* previous;
    void* handler;
    // Five words is the size __builtin_setjmp requires.
    void* jumpBuffer[5];
    uint32_t code;
};

GuardFrame* CurrentRegistration() {
    GuardFrame* frame;
    asm volatile("movl %%fs:0, %0" : "=r"(frame));
    return frame;
}

void SetRegistration(GuardFrame* frame) {
    asm volatile("movl %0, %%fs:0" : : "r"(frame) : "memory");
}

// RtlUnwind does not keep ebx, esi and edi; keep them around the call.
void UnwindTo(GuardFrame* frame, EXCEPTION_RECORD* record) {
    // The four RtlUnwind arguments are pushed last to first. The callee removes them itself, so
    // the pops that follow find the saved registers.
    asm volatile(
        "pushl %%ebx\n\t"
        "pushl %%esi\n\t"
        "pushl %%edi\n\t"
        "pushl $0\n\t"
        "pushl %1\n\t"
        "pushl $0\n\t"
        "pushl %0\n\t"
        "call _RtlUnwind@16\n\t"
        "popl %%edi\n\t"
        "popl %%esi\n\t"
        "popl %%ebx"
        :
        : "r"(frame), "r"(record)
        : "eax", "ecx", "edx", "memory", "cc");
}

extern "C" EXCEPTION_DISPOSITION __cdecl GuardHandler(EXCEPTION_RECORD* record, void* establisher,
                                                      CONTEXT*, void*) {
    // The dispatcher calls handlers again while unwinding; this frame must not catch during that
    // pass.
    if (record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND))
        return ExceptionContinueSearch;
    GuardFrame* frame = static_cast<GuardFrame*>(establisher);
    // Copied into the frame now, because the jump abandons the stack below JitRunGuarded.
    frame->code = record->ExceptionCode;
    // Lets the registrations nested inside this frame run their unwind handling before their stack
    // is given up.
    UnwindTo(frame, record);
    __builtin_longjmp(frame->jumpBuffer, 1);
}

}  // namespace

void JitUnwindTo(void* registration, void* exceptionRecord) {
    UnwindTo(static_cast<GuardFrame*>(registration),
             static_cast<EXCEPTION_RECORD*>(exceptionRecord));
}

void JitRaiseFault(uint32_t code) {
    RaiseException(code, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    __builtin_unreachable();
}

__attribute__((noinline)) int JitRunGuarded(int (*body)(JitCompileState*), JitCompileState* state,
                                            int* result, uint32_t* code) {
    GuardFrame frame;
    frame.previous = CurrentRegistration();
    frame.handler = reinterpret_cast<void*>(&GuardHandler);
    frame.code = 0;
    if (__builtin_setjmp(frame.jumpBuffer) == 0) {
        // Linked only after setjmp has filled the buffer, since the handler jumps through it.
        SetRegistration(&frame);
        *result = body(state);
        // The frame lives on this stack, so it must leave the chain before the function returns.
        SetRegistration(frame.previous);
        return 1;
    }
    // The unwind stops at this frame and leaves it linked, so the fault path unlinks it too.
    SetRegistration(frame.previous);
    *code = frame.code;
    return 0;
}

}  // namespace jit
