/* RK32.DLL, the stand-in run-time memory checker: an allocator that records its blocks, checked
   operations on them, and the words through which a debugger hears of an error. */
#include <windows.h>

#include "RkBlocks.h"

/* Exported under the names a debugger looks up (rk32.def). */
volatile uint32_t rkDbgBreak = 0;
volatile uint32_t rkDbgAddr = 0;
volatile uint32_t rkErrNum = 0;
volatile uint32_t rkDbgOn = 0;

static RkBlockTable gBlocks;
static CRITICAL_SECTION gLock;
static const RkDebugWords gWords = {&rkDbgBreak, &rkDbgAddr, &rkErrNum, &rkDbgOn};

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
    (void)module, (void)reserved;
    if (reason == DLL_PROCESS_ATTACH) InitializeCriticalSection(&gLock);
    if (reason == DLL_PROCESS_DETACH) DeleteCriticalSection(&gLock);
    return TRUE;
}

void* __cdecl RK_Alloc(size_t size) {
    void* p = HeapAlloc(GetProcessHeap(), 0, size ? size : 1);
    if (!p) return NULL;
    EnterCriticalSection(&gLock);
    int full = rkAddBlock(&gBlocks, (uintptr_t)p, size);
    LeaveCriticalSection(&gLock);
    if (full) {
        HeapFree(GetProcessHeap(), 0, p);
        return NULL;
    }
    return p;
}

/* The checked operations' bodies, called by their entries in RkEntries.S with the caller's
   address; an answer with RK_STOP_FLAG makes the entry leave through the stop routine. */
uint32_t __cdecl rkFreeChecked(void* p, uint32_t caller) {
    EnterCriticalSection(&gLock);
    int error = rkRemoveBlock(&gBlocks, (uintptr_t)p);
    LeaveCriticalSection(&gLock);
    if (!error) HeapFree(GetProcessHeap(), 0, p);
    return rkReport(&gWords, error, caller);
}

uint32_t __cdecl rkFillChecked(void* p, int byte, size_t n, uint32_t caller) {
    EnterCriticalSection(&gLock);
    int error = rkCheckRange(&gBlocks, (uintptr_t)p, n);
    LeaveCriticalSection(&gLock);
    if (!error) FillMemory(p, n, (BYTE)byte);
    return rkReport(&gWords, error, caller);
}
