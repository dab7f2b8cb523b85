// Terminate and restart of a Win32 process: a stopped thread sent into ExitThread (Windows 95),
// the ToolHelp thread count, and the program started again under the same process number.
#include <windows.h>
#include <tlhelp32.h>

#include "IDbk.h"
#include "JavaProc.h"
#include "RunHndlr.h"
#include "W32Proc.h"
#include "W32Thread.h"

namespace dbk {

namespace {
constexpr uint32_t kExitCode = 99;  // the code TerminateProcess gives too

template <class Fn>
Fn kernelEntry(const char* name) {
    HMODULE k = GetModuleHandleA("KERNEL32");
    return k ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(k, name))) : nullptr;
}
}  // namespace

int32_t toolHelpThreadCount(uint32_t pid) {
    using Snapshot = HANDLE(WINAPI*)(DWORD, DWORD);
    using Walk = BOOL(WINAPI*)(HANDLE, THREADENTRY32*);
    // Looked up once by name: not every system has them.
    static Snapshot snapshot = kernelEntry<Snapshot>("CreateToolhelp32Snapshot");
    static Walk first = kernelEntry<Walk>("Thread32First");
    static Walk next = kernelEntry<Walk>("Thread32Next");
    if (!snapshot || !first || !next) return -1;
    HANDLE h = snapshot(TH32CS_SNAPTHREAD, 0);
    if (h == INVALID_HANDLE_VALUE) return -1;
    THREADENTRY32 te = {};
    te.dwSize = sizeof te;
    int32_t n = 0;
    for (BOOL ok = first(h, &te); ok; ok = next(h, &te))
        if (te.th32OwnerProcessID == pid) ++n;
    CloseHandle(h);
    return n;
}

bool W32Proc::sendToExitThread(W32Thread* t) {
    // The debuggee's own ExitThread: the kernel's address of it need not be the debuggee's.
    uint32_t cached = 0;
    uint32_t exitThread = findExport("KERNEL32.DLL", "ExitThread", cached);
    DbkRegs* r = t->ctx.regs();
    if (!exitThread || !r) return false;
    ExitThreadFrame f = exitThreadFrame(r->esp, exitThread, eval.prepareStub(), loaderBpAddress,
                                        kExitCode);
    for (int i = 0; i < f.words; ++i) {
        int32_t n = 0;
        if (!DbkResult(writeMem(f.wordAt[i], 4, &f.word[i], &n)).isOk() || n != 4) return false;
    }
    r->eip = f.eip;
    r->esp = f.esp;
    if (f.eip != exitThread) {
        r->ebx = f.ebx;
        r->esi = f.esi;
        r->edi = f.edi;
        r->ebp = f.ebp;
    }
    return true;
}

uint32_t W32Proc::restartProgram() {
    // What the ended run left: its threads, its handles, the per-run flags.
    while (IThread* t = threads.first()) removeThread(t);
    firstThread = lastThread = nullptr;
    threadCount = 0;
    evThreadDepth = 0;
    ended = 0;
    startError = 0;
    active = 0;
    handling = 0;
    terminating = 0;
    accounting = ThreadAccounting{};
    loaderStubPending = 0;
    imageStart = ImageStartHeader{};
    markedImage = 0;
    deferredBase = 0;
    if (deferredFile) CloseHandle(deferredFile);
    deferredFile = nullptr;
    invalidateCache();
    if (procInfo.hProcess) CloseHandle(procInfo.hProcess);
    if (procInfo.hThread) CloseHandle(procInfo.hThread);
    procInfo = PROCESS_INFORMATION{};
    createInfo = CREATE_PROCESS_DEBUG_INFO{};
    runHndlr->dropAll();
    runHndlr->stepping = nullptr;
    runHndlr->stmtPlanted = runHndlr->pagesGuarded = runHndlr->setupPending = 0;
    runHndlr->faultAddress = 0;
    // A Java target enters Java mode afresh when the new run loads the virtual machine.
    if (java && java->symTab) {
        retiredJavaTabs.push_back(java->symTab);
        java->symTab = nullptr;
        java->noLock = 0;
    }
    // The breakpoints wait unplanted; each is planted again when its module's symbols load.
    DbkResult r = handOverAndWait(0);
    return r.isOk() ? 0 : startError;
}

}  // namespace dbk
