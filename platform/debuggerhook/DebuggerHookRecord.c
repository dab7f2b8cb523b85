/* The exported exception-event record and the hook point its hook address names. */
#include "DebuggerHookData.h"

__attribute__((noinline, used)) void debuggerHookPoint(void) {
    __asm__ volatile("" ::: "memory");
}

#if UINTPTR_MAX == 0xFFFFFFFFu
#define HOOK_POINT ((uint32_t)(uintptr_t)&debuggerHookPoint)
#else
#define HOOK_POINT 0u
#endif

volatile struct DebuggerHookRecord __DebuggerHookData = {{0, 0, 0}, HOOK_POINT, 0, 0, 0,
                                                        {0, 0}, 0, 0, {0}};
