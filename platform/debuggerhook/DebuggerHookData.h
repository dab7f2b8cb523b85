// The exception-event record a C++ program exports for its debugger, and what fills it: the
// C++ run-time's throw and catch, wrapped at link time (--wrap=__cxa_throw,
// --wrap=__cxa_begin_catch; linking the `debuggerhook` library adds both options).
#pragma once
#include <stdint.h>

#if defined(_WIN32)
#define DEBUGGER_HOOK_EXPORT __declspec(dllexport)
#else
#define DEBUGGER_HOOK_EXPORT __attribute__((visibility("default")))
#endif

/* 120 bytes; the debugger reads and writes these words. */
struct DebuggerHookRecord {
    uint32_t reserved0[3];
    uint32_t hookAddress;     /* 12: the code run at each event, where the debugger breaks */
    uint32_t debuggerPresent; /* 16: written 1 by the debugger; nothing is reported while 0 */
    uint32_t kind;            /* 20: the event kind */
    uint32_t word;            /* 24: the exception object's address */
    uint32_t reserved28[2];
    uint32_t textLength; /* 36: the length of the type name */
    uint32_t text;       /* 40: the address of the type name (NUL-terminated) */
    uint32_t reserved44[19];
};

/* The event kinds this run-time reports. */
enum { kDebuggerEventThrow = 1, kDebuggerEventCatch = 2 };

#ifdef __cplusplus
static_assert(sizeof(DebuggerHookRecord) == 120, "the record is 120 bytes");
extern "C" {
#endif

/* The record, exported under this name. Its hook address is the hook point's, fixed when the
   program is linked, so the debugger finds it before any of the program's code has run (where
   pointers are wider than 32 bits it is 0 and the hook point is called directly). */
DEBUGGER_HOOK_EXPORT extern volatile struct DebuggerHookRecord __DebuggerHookData;
/* Does nothing but return: the debugger plants its breakpoint here. */
void debuggerHookPoint(void);

#ifdef __cplusplus
}

// The type name the record's text word points to; where pointers are wider than 32 bits that
// word holds only the address's low half, and this is the way to the text.
const char* debuggerHookText();
#endif
