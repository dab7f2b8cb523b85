// The Win32 process's handling of the debug events other than exceptions.
#include <cstdio>
#include <cstring>

#include "AddrBreakHndlr.h"
#include "DbgEvThread.h"
#include "DbkClntOps.h"
#include "FCallHndlr.h"
#include "IDbk.h"
#include "JavaProc.h"
#include "JavaThread.h"
#include "RunHndlr.h"
#include "SymTab32.h"
#include "W32Proc.h"
#include "W32Thread.h"

namespace dbk {

namespace {

// The subsystem field of the image file: 3 (console) gives kind 3, anything else kind 2.
int32_t kindOfImage(HANDLE file) {
    // The buffers are sized for what is read from them: dos takes the 64-byte DOS header, and nt
    // takes the 4-byte signature, the 20-byte file header and the first 96 bytes of the optional
    // header, 120 in all. A short read counts as failure and gives the GUI kind.
    uint8_t dos[64], nt[120];
    DWORD got = 0;
    if (!file || SetFilePointer(file, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER ||
        !ReadFile(file, dos, sizeof dos, &got, nullptr) || got != sizeof dos)
        return PK_WIN32_GUI;
    // The last four bytes of the DOS header hold the little-endian file offset of the PE header;
    // bytes 80 00 00 00 give 0x80.
    LONG lfanew = LONG(uint32_t(dos[60]) | uint32_t(dos[61]) << 8 | uint32_t(dos[62]) << 16 |
                       uint32_t(dos[63]) << 24);
    if (SetFilePointer(file, lfanew, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER ||
        !ReadFile(file, nt, sizeof nt, &got, nullptr) || got != sizeof nt)
        return PK_WIN32_GUI;
    // Offset 92 is 4 + 20 + 68: the subsystem word lies 68 bytes into the optional header.
    uint32_t subsystem = uint32_t(nt[92]) | uint32_t(nt[93]) << 8;
    return subsystem == 3 ? PK_WIN32_CONSOLE : PK_WIN32_GUI;
}

// The program path, or for a process the kernel did not start the text with its id.
void logProcess(W32Proc* p, uint32_t kind, uint32_t tid) {
    // Declared outside the if because what may point into it until addText returns.
    char text[64];
    const char* what = p->path;
    if (!what || !*what) {
        std::snprintf(text, sizeof text, "Attached/Spawned Process 0x%X",
                      unsigned(p->procInfo.dwProcessId));
        what = text;
    }
    p->eventLog.addText(kind, p->nextSeqNo(), tid, what);
}

// The thread's sink comes from the process's sink, so a process without one, such as an adopted
// one, gets no thread sinks here. The IDE may also answer null for a single thread.
void tellCreated(W32Proc* p, W32Thread* t) {
    if (!p->sink) return;
    t->sink = p->sink->threadCreated(t->getId());
    if (t->sink) t->sink->threadEvent(TE_CREATED);
}

}  // namespace

// Sets up the first thread, plants the breakpoint at the program's start and loads the program's
// symbols. Windows sends no separate create event for this thread, so the work of onCreateThread
// is partly repeated here.
int32_t W32Proc::onCreateProcess(const DEBUG_EVENT& de) {
    createInfo = de.u.CreateProcessInfo;
    kind = kindOfImage(createInfo.hFile);
    auto* t = new W32Thread(dbk, this, createInfo.hThread, de.dwThreadId);
    addThread(t);
    // This also loads the thread's registers through its context, so the thread must be complete
    // by now.
    t->changeSuspendSetting(EVENT_REPORTED);
    t->stopReasons = TINIT;
    dbk->currentEvThread->event().thread = t;
    uint32_t startAddr = uint32_t(reinterpret_cast<uintptr_t>(createInfo.lpStartAddress));
    active = 1;
    logProcess(this, DBKEV_PROC_START, de.dwThreadId);
    if (startAddr) {
        // The bytes at the start address are first tried as a marked header. Only a full read with
        // the mark counts; the breakpoint then goes to the address the header holds, otherwise to
        // the start address itself.
        if (readRawMem(startAddr, sizeof imageStart.bytes, imageStart.bytes) ==
                int32_t(sizeof imageStart.bytes) &&
            imageStart.marked()) {
            markedImage = 1;
            plantCallback(this, imageStart.word(32), &imageStartHandler, nullptr, nullptr, true);
        } else {
            plantCallback(this, startAddr, &imageStartHandler, nullptr, nullptr, true);
        }
    } else {
        // Without a start address there is nowhere to plant yet, so only the flag is left.
        loaderStubPending = 1;
    }
    // The file handle belongs to the program's symbol table from here on.
    uint32_t imageBase = uint32_t(reinterpret_cast<uintptr_t>(createInfo.lpBaseOfImage));
    // A marked image has its module load put off: base and handle are kept, and restartProgram
    // closes the handle if it is still held then.
    if (markedImage) {
        deferredBase = imageBase;
        deferredFile = createInfo.hFile;
    } else {
        eval.loadModule(createInfo.hFile, imageBase, path);
    }
    // The handle now has another owner, so this copy is cleared to keep it from being closed
    // twice.
    createInfo.hFile = nullptr;
    tellCreated(this, t);
    return CONTINUE;
}

// The new thread goes into the event record before the event is posted to runHndlr. The continue
// mode travels back through mode, apart from the return value.
int W32Proc::onCreateThread(const DEBUG_EVENT& de, int32_t& mode) {
    auto* t = new W32Thread(dbk, this, de.u.CreateThread.hThread, de.dwThreadId);
    addThread(t);
    t->changeSuspendSetting(EVENT_REPORTED);
    t->stopReasons = TINIT;
    EventRecord& e = dbk->currentEvThread->event();
    e.thread = t;
    tellCreated(this, t);
    postReduce(e, this, runHndlr, THREAD_CREATE, this, t);
    accounting.threadCreated(dbk->isNT);
    mode = CONTINUE;
    return 2;
}

// The thread comes from the event record, not from the debug event. Handlers hear of the exit
// while the thread still has its old run state; only then is it marked ended.
int W32Proc::onExitThread(const DEBUG_EVENT&, int32_t& mode) {
    EventRecord& e = dbk->currentEvThread->event();
    auto* t = static_cast<W32Thread*>(e.thread);
    // Handlers bound to this thread get the exit first, unless they have completed; runHndlr gets
    // it after them.
    for (EvHndlr* h : handlers.list)
        if (h->getThread() == t && h->state != COMPLETED)
            postReduce(e, this, h, THREAD_EXIT, this, t);
    postReduce(e, this, runHndlr, THREAD_EXIT, this, t);
    t->runState = THREAD_ENDED;
    releaseInspectors(t);
    if (sink) sink->threadExited(t->getId());
    if (JavaThread* j = t->java) {
        j->runState = THREAD_ENDED;
        if (sink && j->sink) sink->threadExited(j->getId());
    }
    mode = CONTINUE;
    return 2;
}

// The last thread's end arrives as the process exit, without a thread exit of its own, so that
// thread and its Java thread are ended here. Its id may be unknown, hence the checks on t.
int32_t W32Proc::onExitProcess(const DEBUG_EVENT& de) {
    active = 0;
    IThread* t = findThreadByOsId(de.dwThreadId);
    if (t) {
        lastThread = t;
        t->runState = THREAD_ENDED;
    }
    logProcess(this, DBKEV_PROC_END, de.dwThreadId);
    // A function call still running can no longer return.
    if (auto* call = static_cast<FCallHndlr*>(eval.args.fcall)) call->cancel();
    releaseInspectors(nullptr);
    if (JavaThread* j = t ? static_cast<W32Thread*>(t)->java : nullptr) {
        j->runState = THREAD_ENDED;
        if (sink) sink->threadExited(j->getId());
    }
    // The IDE is told of the thread before the process, so procExited is the last call.
    if (sink) {
        if (t) sink->threadExited(t->getId());
        sink->procExited();
    }
    ended = 1;
    return CONTINUE;
}

int32_t W32Proc::onLoadDll(const DEBUG_EVENT& de) {
    const LOAD_DLL_DEBUG_INFO& d = de.u.LoadDll;
    char name[512] = {};
    uint32_t base = uint32_t(reinterpret_cast<uintptr_t>(d.lpBaseOfDll));
    uint32_t nameAddr = 0;
    // lpImageName is the debuggee's address of a pointer to the name, hence two reads. Either
    // pointer may be null, and the module is then loaded without a name.
    if (d.lpImageName &&
        readWord32(uint32_t(reinterpret_cast<uintptr_t>(d.lpImageName)), nameAddr) && nameAddr) {
        if (d.fUnicode) {
            wchar_t wide[512];
            int n = 0;
            // Reading one character at a time keeps a name that ends just before unreadable
            // memory. At most 511 characters are taken, which leaves wide[511] for the terminator.
            for (; n < 511; ++n) {
                uint8_t c[2];
                if (readRawMem(nameAddr + 2u * uint32_t(n), 2, c) != 2) break;
                wide[n] = wchar_t(c[0] | c[1] << 8);
                if (!wide[n]) break;
            }
            wide[n] = 0;
            WideCharToMultiByte(CP_ACP, 0, wide, -1, name, sizeof name, nullptr, nullptr);
        } else {
            // The buffer starts zeroed and its last byte is not written here, so the name ends
            // properly wherever the loop stops.
            for (uint32_t i = 0; i + 1 < sizeof name; ++i) {
                uint8_t c = 0;
                if (readRawMem(nameAddr + i, 1, &c) != 1 || !c) break;
                name[i] = char(c);
            }
        }
        // The conversion above may fill the buffer without a terminator when the name is too long.
        name[sizeof name - 1] = 0;
    }
    // The table keeps the file handle until it goes.
    eval.loadModule(d.hFile, base, name[0] ? name : nullptr);
    SymTab32* table = symTabAt(base);
    eventLog.addModuleLoad(nextSeqNo(), de.dwThreadId, table ? table->moduleName : name,
                           table ? table->hasSyms : 0, base);
    javaModuleLoaded(this, name, symTabAt(base));
    // NO_CONTINUE holds the event: the debuggee stays stopped until W32Thread::resume sees
    // EVENT_REPORTED and queues the continue.
    if (opts.stopOnLoad) {
        if (W32Thread* t = eventThread()) {
            t->changeSuspendSetting(EVENT_REPORTED);
            t->stopReasons = DLL_LOAD;
        }
        return NO_CONTINUE;
    }
    return CONTINUE;
}

int32_t W32Proc::onUnloadDll(const DEBUG_EVENT& de) {
    uint32_t base = uint32_t(reinterpret_cast<uintptr_t>(de.u.UnloadDll.lpBaseOfDll));
    SymTab32* table = symTabAt(base);
    // Logged before the unload, because the name comes from the table that is about to go.
    eventLog.addText(DBKEV_MODULE_UNLOAD, nextSeqNo(), de.dwThreadId,
                     table ? table->moduleName : "");
    if (table) eval.unloadModule(table);
    rtlUnwindAddr = virtualAllocAddr = 0;  // the exports may have gone with the module
    if (opts.stopOnUnload) {
        if (W32Thread* t = eventThread()) {
            t->changeSuspendSetting(EVENT_REPORTED);
            t->stopReasons = DLL_UNLOAD;
        }
        return NO_CONTINUE;
    }
    return CONTINUE;
}

int32_t W32Proc::onOutputDebugString(const DEBUG_EVENT& de) {
    char text[256];
    uint32_t len = de.u.DebugString.nDebugStringLength;
    int32_t n =
        readRawMem(uint32_t(reinterpret_cast<uintptr_t>(de.u.DebugString.lpDebugStringData)),
                   int32_t(len < 255 ? len : 255), text);
    // At most 255 bytes are read, so the terminator fits: a string of 300 is cut to 255. A failed
    // read logs an empty text.
    text[n > 0 ? n : 0] = 0;
    eventLog.addText(DBKEV_DEBUG_STRING, nextSeqNo(), de.dwThreadId, text);
    return CONTINUE;
}

}  // namespace dbk
