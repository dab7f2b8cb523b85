/* Debuggee: raises exceptions that its own handler takes (the JIT's 0xCAFEDEAD among them), then
   stops with int3 holding in EAX the number its handler saw and in EBX the codes' checksum;
   then writes through a null pointer, which nothing handles. */
#include <windows.h>

static volatile LONG seen;
static volatile DWORD codes;

static LONG CALLBACK handler(EXCEPTION_POINTERS* x) {
    DWORD code = x->ExceptionRecord->ExceptionCode;
    if (code == 0xCAFEDEAD || code == 0xE0000001) {
        InterlockedIncrement(&seen);
        codes += code;
        return EXCEPTION_CONTINUE_EXECUTION;
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

int main(void) {
    AddVectoredExceptionHandler(1, handler);
    RaiseException(0xCAFEDEAD, 0, 0, NULL);
    RaiseException(0xE0000001, 0, 0, NULL);
    __asm__ volatile(
        "movl %0, %%eax\n\t"
        "movl %1, %%ebx\n\t"
        ".globl _exceptions_stop\n_exceptions_stop:\n\t"
        "int3\n\t"
        :
        : "m"(seen), "m"(codes)
        : "eax", "ebx");
    *(volatile int*)0 = 1;
    return 0;
}
