// The Win32 process: construction, start and attach, memory access, continuing events, clean-up.
#include "W32Proc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "AddrBreakHndlr.h"
#include "DataBkPtHndlr.h"
#include "DbgEvThread.h"
#include "DbkClntOps.h"
#include "DbkLock.h"
#include "IBkPt.h"
#include "IDbk.h"
#include "IDisasm.h"
#include "InstrDisasm.h"
#include "JavaProc.h"
#include "SymTabJava.h"
#include "RunCmds.h"
#include "RunHndlr.h"
#include "SymTab32.h"
#include "W32EvThread.h"
#include "W32Thread.h"

namespace dbk {

namespace {
// The copy comes from malloc and must be released with free, not delete; a null input or a failed
// allocation both give null.
char* copyOf(const char* s) {
    if (!s) return nullptr;
    size_t n = std::strlen(s) + 1;
    auto* c = static_cast<char*>(std::malloc(n));
    if (c) std::memcpy(c, s, n);
    return c;
}
}  // namespace

// Compares the 15 characters of the mark, without its terminator, with bytes 16 to 30 of the
// header. Both sides are folded to lower case by ASCII arithmetic, so the locale has no influence.
bool W32Proc::ImageStartHeader::marked() const {
    static const char kMark[] = "Tessaly image 1";
    for (size_t i = 0; i < sizeof kMark - 1; ++i) {
        char a = char(bytes[16 + i]), b = kMark[i];
        if (a >= 'A' && a <= 'Z') a = char(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z') b = char(b - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}

// Assembles the word low byte first, whatever the alignment of at: bytes 78 56 34 12 (hex) give
// 0x12345678. With 68 bytes in the header, at must lie between 0 and 64.
uint32_t W32Proc::ImageStartHeader::word(int at) const {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

W32Proc::W32Proc(IDbk* k, int32_t no, DbkProcClntOps* s) : IProc(k, no, s), eval(k, this) {
    // The base class is built before the eventLog member, so its pointer to the log can only be
    // set usefully from here on.
    IProc::eventLog = &eventLog;
    startupInfo.cb = sizeof startupInfo;
    startupInfo.dwFlags = STARTF_USESHOWWINDOW | STARTF_FORCEOFFFEEDBACK;
    startupInfo.wShowWindow = SW_RESTORE;
    auto* def = new DefW32Hndlr(this);
    addHndlr(handlers, def);
    // The pointer is kept because cleanUp empties this handler in place instead of deleting it.
    runHndlr = new RunHndlr(this);
    addHndlr(handlers, runHndlr);
}

int32_t W32Proc::getEvent(void* record) {
    DbkLock lock(dbk, "W32Proc::getEvent");
    return record ? eventLog.getEvent(record) : 0;
}

void W32Proc::clearEvents() {
    DbkLock lock(dbk, "W32Proc::clearEvents");
    eventLog.clear();
}

W32Proc::~W32Proc() {
    // Breakpoint objects and address handlers go before the lists they live in.
    while (auto* b = static_cast<IBkPt*>(plantedBkPts.first())) delete b;
    while (auto* b = static_cast<IBkPt*>(unplantedBkPts.first())) delete b;
    // Unlinking comes before deletion, so the list never holds a dead handler and the loop ends
    // when the list is empty.
    while (EvHndlr* h = handlers.list.first()) {
        handlers.list.remove(h);
        if (h->deleteOnRemoval) delete h;
    }
    pruneAddrHndlrs(this, true);
    delete runHndlr;
    // The Java table belongs to the Java record, which goes after the other tables.
    if (java && java->symTab) symTabs.remove(java->symTab);
    // The tables go while the evaluator that holds their debug information is still here.
    while (ISymTab* t = symTabs.first()) {
        symTabs.remove(t);
        delete t;
    }
    symTabCount = 0;
    // The current Java table was taken out of symTabs above, so the loop did not delete it and it
    // is deleted exactly once here, while the record that points to it still exists.
    if (java) delete java->symTab;
    for (SymTabJava* t : retiredJavaTabs) delete t;
    delete java;
    if (deferredFile) CloseHandle(deferredFile);
    std::free(baseName);
    delete cache;
    // attach and adopt fill in only the process id of procInfo, and a failed start clears it,
    // hence the null tests.
    if (procInfo.hProcess) CloseHandle(procInfo.hProcess);
    if (procInfo.hThread) CloseHandle(procInfo.hThread);
}

// Runs on the caller's side of the start. A pid of 0 belongs to a launch, where startOnEventThread
// goes by path and does not use attachPid. The outcome comes back through startError, which the
// event thread stores before it signals startDone.
DbkResult W32Proc::handOverAndWait(uint32_t pidToAttach) {
    evThread = dbk->evThread();
    attachPid = pidToAttach;
    evThread->handOver(this);
    if (startError != 0) {
        dbk->setLastError(ErrInfo::osError(ERR_OS, startError));
        return DbkResult::error(ERR_OS, true);
    }
    eval.processStarted();
    return DbkResult::ok();
}

DbkResult W32Proc::start(const char* p, const char* args, const char* env, const char* dir) {
    // The evaluator is loaded before anything is started: a kernel that cannot evaluate leaves
    // no debuggee behind.
    // A class or page starts the Java launcher instead, with its own command line.
    char* javaPath = nullptr;
    char* javaArgs = nullptr;
    // A javaPath still null after a good result means an ordinary program, and p and args stay as
    // the caller gave them.
    DbkResult jr = prepareJavaLaunch(this, p, args, &javaPath, &javaArgs);
    if (!jr.isOk()) return jr;
    if (javaPath) {
        p = javaPath;
        args = javaArgs;
    }
    DbkResult r = eval.load();
    if (!r.isOk()) {
        std::free(javaPath);
        std::free(javaArgs);
        return r;
    }
    // The event thread launches from these members, not from the arguments. The copies must be
    // made before javaPath and javaArgs are freed, since p and args may point at them.
    environment = copyOf(env);
    directory = copyOf(dir);
    path = copyOf(p);
    // Keeps what follows the last backslash: C:\bin\app.exe gives app.exe, and a path without a
    // backslash is used whole.
    const char* base = std::strrchr(p, '\\');
    baseName = copyOf(base ? base + 1 : p);
    if (args) {
        // The 4 extra bytes are two quotes, one space and the terminator; character 34 is the
        // double quote. An 8-character path with the argument x needs 8 + 1 + 4 = 13 bytes. The
        // quotes keep a path with spaces together as the first argument.
        size_t n = std::strlen(p) + std::strlen(args) + 4;
        cmdLine = static_cast<char*>(std::malloc(n));
        std::snprintf(cmdLine, n, "%c%s%c %s", 34, p, 34, args);
    }
    std::free(javaPath);
    std::free(javaArgs);
    return handOverAndWait(0);
}

// The evaluator loads first, so a failure returns before the process id or any other member is
// set.
DbkResult W32Proc::adopt(uint32_t pid) {
    // A child of a debuggee is debugged by the event thread already: nothing is handed over.
    DbkResult r = eval.load();
    if (!r.isOk()) return r;
    procInfo.dwProcessId = pid;
    attachPid = pid;
    evThread = dbk->evThread();
    eval.processStarted();
    return DbkResult::ok();
}

DbkResult W32Proc::attach(uint32_t pid) {
    DbkResult r = eval.load();
    if (!r.isOk()) return r;
    procInfo.dwProcessId = pid;
    return handOverAndWait(pid);
}

// Must run on the event thread, because Windows delivers debug events only to the thread that
// created or attached to the process. A path selects a launch; without one, attachPid is attached
// to.
int32_t W32Proc::startOnEventThread() {
    BOOL ok;
    if (path) {
        // DEBUG_PROCESS alone would also bring in the debuggee's children; childFlag 0 limits
        // debugging to this one process.
        DWORD flags = DEBUG_PROCESS | CREATE_NEW_CONSOLE | NORMAL_PRIORITY_CLASS;
        if (dbk->opts.childFlag == 0) flags |= DEBUG_ONLY_THIS_PROCESS;
        ok = CreateProcessA(path, cmdLine, nullptr, nullptr, TRUE, flags, environment, directory,
                            &startupInfo, &procInfo);
    } else {
        ok = DebugActiveProcess(attachPid);
    }
    // The error code is fetched at once, before another system call can overwrite it.
    startError = ok ? 0 : GetLastError();
    // A refused attach would otherwise leave the process id that attach stored beforehand.
    if (!ok) procInfo = PROCESS_INFORMATION{};
    // Signalled last, so that startError and procInfo are final when a waiting thread wakes.
    SetEvent(startDone);
    return int32_t(startError);
}

// Each output is optional and is left untouched when the process is not active. The caller gets
// the process's own handle, not a duplicate, and so must not close it.
DbkResultWord W32Proc::getOsHandles(void** process, uint32_t* pid, uint32_t* base) {
    if (!active) return DbkResult::error(ERR_NOT_ACTIVE);
    if (process) *process = createInfo.hProcess;
    if (pid) *pid = procInfo.dwProcessId;
    if (base) *base = uint32_t(reinterpret_cast<uintptr_t>(createInfo.lpBaseOfImage));
    return DbkResult::ok();
}

// This and the following commands do not act on the debuggee directly: they add a handler under
// the lock, and the result tells only whether it was added.
DbkResultWord W32Proc::stop() {
    DbkLock lock(dbk, "W32::stop");
    return addHndlr(handlers, new StopHndlr(this));
}

DbkResultWord W32Proc::run() {
    DbkLock lock(dbk, "W32Proc::run");
    return addHndlr(handlers, new RunCmdHndlr(this, 0));
}

DbkResultWord W32Proc::runToFirstSource() {
    DbkLock lock(dbk, "W32Proc::runToFirstSource");
    return addHndlr(handlers, new RunCmdHndlr(this, 1));
}

// Shares its handler class with reStart, told apart by the second argument, 0 here and 1 there.
// Only terminate insists on an active process.
DbkResultWord W32Proc::terminate() {
    DbkLock lock(dbk, "W32Proc::terminate");
    if (!active) return DbkResult::error(ERR_NOT_ACTIVE);
    return addHndlr(handlers, new TerminateHndlr(this, 0));
}

DbkResultWord W32Proc::reStart() {
    DbkLock lock(dbk, "W32Proc::reStart");
    return addHndlr(handlers, new TerminateHndlr(this, 1));
}

// Serves the read cache, which is built on this object. It calls the system directly because going
// through readRawMem would lead short reads back into the cache.
size_t W32Proc::readRaw(uint32_t address, void* buf, size_t n) {
    SIZE_T got = 0;
    if (!createInfo.hProcess) return 0;
    if (!ReadProcessMemory(createInfo.hProcess, reinterpret_cast<void*>(uintptr_t(address)), buf, n,
                           &got))
        return 0;
    return got;
}

int32_t W32Proc::readRawMem(uint32_t address, int32_t len, void* buf, uint32_t* err) {
    if (err) *err = 0;
    if (len <= 0 || !createInfo.hProcess) return 0;
    // Only reads shorter than one cache block go through the cache, which is made on first use. If
    // the cache cannot supply the bytes, the direct read below tries again and provides the system
    // error.
    if (len < int32_t(ReadCache::kBlock)) {
        if (!cache) cache = new ReadCache(*this);
        if (cache->read(address, buf, size_t(len))) return len;
    }
    SIZE_T got = 0;
    if (!ReadProcessMemory(createInfo.hProcess, reinterpret_cast<void*>(uintptr_t(address)), buf,
                           SIZE_T(len), &got)) {
        if (err) *err = GetLastError();
        return 0;
    }
    return int32_t(got);
}

// Reads low byte first; out keeps its old value when fewer than 4 bytes arrive.
bool W32Proc::readWord32(uint32_t address, uint32_t& out) {
    uint8_t b[4];
    if (readRawMem(address, 4, b) != 4) return false;
    out = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return true;
}

DbkResultWord W32Proc::readMem(uint32_t addr, int32_t len, void* buf, int32_t* n) {
    if (n) *n = 0;
    if (len <= 0 || !buf) return DbkResult::error(ERR_MEMORY);
    if (!createInfo.hProcess) return DbkResult::error(ERR_NOT_ACTIVE);
    uint32_t err = 0;
    int32_t got = readRawMem(addr, len, buf, &err);
    if (got <= 0) {
        if (err) {
            dbk->setLastError(ErrInfo::osError(ERR_MEMORY, err));
            return DbkResult::error(ERR_MEMORY, true);
        }
        // Nothing was read and no system error was recorded.
        return DbkResult::error(ERR_NOT_ACTIVE);
    }
    // Works on the caller's buffer and covers just the bytes really read, so planted breakpoints
    // do not show up in the answer.
    hideAddrBreaks(this, addr, got, static_cast<uint8_t*>(buf));
    if (n) *n = got;
    return DbkResult::ok();
}

DbkResultWord W32Proc::writeMem(uint32_t addr, int32_t len, const void* d, int32_t* n) {
    if (n) *n = 0;
    if (!createInfo.hProcess) return DbkResult::error(ERR_NOT_ACTIVE);
    if (len <= 0 || !d) return DbkResult::error(ERR_MEMORY);
    // Cached blocks may hold the old bytes, which later short reads would otherwise still return.
    invalidateCache();
    void* at = reinterpret_cast<void*>(uintptr_t(addr));
    SIZE_T put = 0;
    BOOL ok = WriteProcessMemory(createInfo.hProcess, at, d, SIZE_T(len), &put);
    // A refused write is often due to page protection, as with code pages, so the page is made
    // writable, the write repeated and the former protection put back.
    if (!ok && (dbk->isNT || active)) {
        // Clears the low 12 bits to get the start of the 4096-byte page: 0x00401234 becomes
        // 0x00401000.
        void* page = reinterpret_cast<void*>(uintptr_t(addr & ~0xFFFu));
        DWORD old = 0;
        if (VirtualProtectEx(createInfo.hProcess, page, 4096, PAGE_READWRITE, &old)) {
            ok = WriteProcessMemory(createInfo.hProcess, at, d, SIZE_T(len), &put);
            DWORD ignored = 0;
            VirtualProtectEx(createInfo.hProcess, page, 4096, old, &ignored);
        }
    }
    // The bytes may be instructions, and the processor must not go on executing stale ones.
    if (ok) FlushInstructionCache(createInfo.hProcess, at, SIZE_T(len));
    if (n) *n = int32_t(put);
    if (!ok) {
        dbk->setLastError(ErrInfo::osError(ERR_MEMORY, GetLastError()));
        return DbkResult::error(ERR_MEMORY, true);
    }
    return DbkResult::ok();
}

DbkResultWord W32Proc::readMemAt(AddrValue addr, int32_t len, void* buf, int32_t* n) {
    return readMem(addr.offset, len, buf, n);
}

DbkResultWord W32Proc::writeMemAt(AddrValue addr, int32_t len, const void* d, int32_t* n) {
    return writeMem(addr.offset, len, d, n);
}

// Addresses are flat here, so the third argument is ignored; out must not be null.
AddrValue* W32Proc::makeAddr(AddrValue* out, uint32_t offset, uint32_t) {
    *out = AddrValue::make(AddrValue::FLAT, offset);
    return out;
}

int32_t W32Proc::findLineCodes(int32_t file, int32_t line, int32_t index, LineCodeCallback cb) {
    DbkLock lock(dbk, "W32Proc::findLineCodes");
    DbEval32* e = eval.fetch();
    return e ? e->findLineCodes(file, line, index, cb) : 0;
}

DbkSrcPos W32Proc::findSourceLine(uint32_t addr, uint32_t* stmtStart, uint32_t* word) {
    DbkLock lock(dbk, "W32Proc::findSourceLine");
    // With a Java table present, addresses with the top bit set, such as 0x80000010, are looked up
    // there and count as their own statement start. Without one they go to the evaluator like the
    // rest.
    if ((addr & 0x80000000u) && java && java->symTab) {
        if (stmtStart) *stmtStart = addr;
        if (word) *word = 0;
        return java->symTab->positionOf(addr);
    }
    DbEval32* e = eval.fetch();
    if (!e) {
        if (stmtStart) *stmtStart = 0;
        if (word) *word = 0;
        return {0, 0, 0};
    }
    return e->findSourceLine(addr, stmtStart, word);
}

namespace {
// The callback and user word of the one enumeration that runs.
EnumLineCallback gEnumCallback = nullptr;
// The evaluator's callback receives only an address, so the caller's callback and user word travel
// through these globals.
void* gEnumUser = nullptr;
int32_t enumAdapter(uint32_t address) {
    return gEnumCallback ? gEnumCallback(gEnumUser, address) : 0;
}
}  // namespace

int32_t W32Proc::enumLineCodes(int32_t file, int32_t word, int32_t index, EnumLineCallback cb,
                               void* user) {
    if (index == ISymTab::kJavaIndex)
        return java && java->symTab
                   ? java->symTab->enumLines(file, reinterpret_cast<SymTabJava::LineCallback>(cb),
                                             user)
                   : 0;
    DbEval32* e = eval.fetch();
    if (!e) return 0;
    // There is one pair of globals for all processes, so cb must not start another enumeration,
    // nor may two threads enumerate at once.
    gEnumCallback = cb;
    gEnumUser = user;
    int32_t n = e->enumLineCodes(file, word, index, &enumAdapter);
    gEnumCallback = nullptr;
    gEnumUser = nullptr;
    return n;
}

int32_t W32Proc::addrToSymbol(AddrValue addr, char* buf, int32_t len) {
    DbEval32* e = eval.fetch();
    if (!e) {
        // Leaves the caller an empty string instead of old buffer contents.
        if (buf && len > 0) buf[0] = 0;
        return 0;
    }
    return e->addrToSymbol(addr, buf, len);
}

int32_t W32Proc::symLookup(uint32_t a, uint32_t b, uint32_t c) {
    DbEval32* e = eval.fetch();
    return e ? e->symLookup(a, b, c) : 0;
}

DbkResultWord W32Proc::disasm(AddrValue addr, int32_t* outLen, uint32_t* outFlags, char* buf,
                              int32_t bufLen) {
    // The process's decoder reads through readMem, which shows the bytes under planted int3s.
    return disasmInstruction(*static_cast<IDisasm*>(getDisasm()), addr, outLen, outFlags, buf,
                             bufLen);
}

void W32Proc::continueEvent(int32_t mode) {
    // NO_CONTINUE, like any other mode, returns here and leaves the debuggee stopped with its
    // event still on the stack.
    if (mode != CONTINUE && mode != EXCPT_CONTINUE) return;
    // The debuggee may change its memory as soon as it runs, so nothing cached outlives the stop.
    invalidateCache();
    // The ids must be read before popEventThread drops the entry. An event can come from a process
    // other than procInfo's, so the stacked pid is preferred when it is not 0.
    uint32_t tid = evThreadDepth > 0 ? evThreadStack[evThreadDepth - 1] : 0;
    uint32_t pid = evThreadDepth > 0 ? evPidStack[evThreadDepth - 1] : 0;
    ContinueDebugEvent(pid ? pid : procInfo.dwProcessId, tid,
                       mode == CONTINUE ? DBG_CONTINUE : DBG_EXCEPTION_NOT_HANDLED);
    popEventThread();
    if (accounting.terminateAfterContinue(dbk->isNT))
        TerminateProcess(createInfo.hProcess, 99);
}

W32Thread* W32Proc::eventThread() {
    uint32_t tid = evThreadDepth > 0 ? evThreadStack[evThreadDepth - 1] : 0;
    return static_cast<W32Thread*>(findThreadByOsId(tid));
}

// Records why each thread stands still during the event, so that finishEvent can undo just that.
// The reporting thread gets EVENT_REPORTED. Of the others, a running one gets EVENT_SYMPATHY and a
// suspended one EVENTSYMPATHY_AND_SUSPENDED, which keeps the earlier suspension distinguishable.
void W32Proc::markEventThreads(uint32_t tid) {
    for (IThread* it : threads) {
        auto* t = static_cast<W32Thread*>(it);
        // Every thread may have run since the last event, so registers read earlier no longer
        // hold.
        t->ctx.invalidate();
        if (t->osTid == tid)
            t->changeSuspendSetting(EVENT_REPORTED);
        else if (t->suspendSetting == SUSPENDED)
            t->changeSuspendSetting(EVENTSYMPATHY_AND_SUSPENDED);
        else if (t->suspendSetting == NOT_SUSPENDED)
            t->changeSuspendSetting(EVENT_SYMPATHY);
    }
    handling = 1;
}

// Closes what markEventThreads opened. With NO_CONTINUE the marks stay, since the debuggee remains
// stopped, and unfinished run and step commands are cancelled. Otherwise the marks are taken back.
// Either way the decision is only queued in contParms, not carried out here.
void W32Proc::finishEvent(int32_t mode) {
    W32Thread* t = eventThread();
    if (mode == NO_CONTINUE) {
        // With no known event thread, the first thread stands in for it when commands are
        // cancelled and the stop is queued.
        if (!t) t = static_cast<W32Thread*>(firstThread);
        for (EvHndlr* h : handlers.list) {
            // A command bound to another thread survives the stop; one bound to no thread is
            // cancelled along with those of t.
            bool step = h->kind == HK_RUN_CMD || h->kind == HK_INSTR_STEP_OVER_CMD ||
                        h->kind == HK_STMT_STEP_CMD || h->kind == HK_STMT_STEP_JV;
            if (step && h->state != COMPLETED && (!h->getThread() || h->getThread() == t))
                h->cancel();
        }
        if (t) t->clearRepeat();
        dbk->contParms.queue(NO_CONTINUE, this, t);
    } else {
        for (IThread* it : threads) {
            auto* th = static_cast<W32Thread*>(it);
            // Only stopped threads have their marks taken back. A thread that was suspended before
            // the event goes back to SUSPENDED, not to NOT_SUSPENDED.
            if (th->runState != STOPPED) continue;
            if (th->suspendSetting == EVENT_SYMPATHY) {
                th->changeSuspendSetting(NOT_SUSPENDED);
            } else if (th == t) {
                if (th->suspendSetting == EVENT_REPORTED)
                    th->changeSuspendSetting(NOT_SUSPENDED);
                else if (th->suspendSetting == EVREPORTED_AND_SUSPENDED)
                    th->changeSuspendSetting(SUSPENDED);
            }
        }
        dbk->contParms.queue(mode, this, nullptr);
    }
    handling = 0;
}

// Answers 1 when the event should go on to the handlers and 0 when it has been finished here.
int32_t W32Proc::prepareEvent(EventRecord& e) {
    if (e.kind != EV_WIN32) return 1;
    accounting.beforeEvent(dbk->isNT, threadCount,
                           [this] { return toolHelpThreadCount(procInfo.dwProcessId); });
    pruneAddrHndlrs(this, false);
    const DEBUG_EVENT& de = e.win32;
    e.thread = findThreadByOsId(de.dwThreadId);
    // A thread that is not in the list can end too. There is nothing to mark or report for it, so
    // the event is continued at once.
    if (de.dwDebugEventCode == EXIT_THREAD_DEBUG_EVENT && !e.thread) {
        finishEvent(CONTINUE);
        return 0;
    }
    markEventThreads(de.dwThreadId);
    return 1;
}

// cacheWord has three states: 0 for not yet settled, kNotFound (1) for a module that lacks the
// export, and otherwise the address. The caller must start it at 0 and reset it when the module
// may load elsewhere.
uint32_t W32Proc::findExport(const char* module, const char* name, uint32_t& cacheWord) {
    if (cacheWord == kNotFound) return 0;
    if (cacheWord) return cacheWord;
    for (ISymTab* t : symTabs) {
        if (t->kind != ISymTab::WIN32_TABLE || lstrcmpiA(t->moduleName, module) != 0) continue;
        uint32_t a = static_cast<SymTab32*>(t)->findExport(name, nullptr);
        // A miss is stored as kNotFound but answered as 0, so later calls skip the search and
        // callers only test for 0.
        cacheWord = a ? a : kNotFound;
        return a;
    }
    // The module has no table yet. cacheWord stays 0, so a later call searches again once the
    // module is loaded.
    return 0;
}

SymTab32* W32Proc::symTabAt(uint32_t base) {
    for (ISymTab* t : symTabs)
        if (t->kind == ISymTab::WIN32_TABLE && static_cast<SymTab32*>(t)->base == base)
            return static_cast<SymTab32*>(t);
    return nullptr;
}

// Clears what belonged to the ended run but keeps the process object usable. The default and
// terminate handlers stay in the list, and runHndlr stays but loses its contents.
void W32Proc::cleanUp() {
    eval.processEnded();
    removeAll();
    for (EvHndlr* h : handlers.list) {
        if (h->kind == HK_DEFAULT || h->kind == HK_TERMINATE) continue;
        if (h == runHndlr) {
            runHndlr->dropAll();
            continue;
        }
        // Cleared before the handler is deleted, so that no dangling pointer remains.
        if (dataHndlr && h == static_cast<EvHndlr*>(dataHndlr)) dataHndlr = nullptr;
        delHndlr(handlers, h, false);
    }
    pruneAddrHndlrs(this, true);
    if (lastThread) removeThread(lastThread);
    // These addresses held for the ended run only; after a restart the modules may load elsewhere.
    // The scratch page is gone with the process, so its state returns to 0, not started.
    loaderBpAddress = 0;
    rtlUnwindAddr = virtualAllocAddr = 0;
    scratch = Scratch{};
}

// Answers 0 unless the Java record is marked as launched and has its symbol table, and both names
// are given.
int32_t W32Proc::isJavaSubclass(const char* cls, const char* super) {
    if (!java || java->launched != 1 || !java->symTab || !cls || !super) return 0;
    return java->symTab->files.isAncestor(cls, super);
}

}  // namespace dbk
