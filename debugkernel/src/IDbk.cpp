// The kernel object: construction with its hidden window, process operations, options, waiting.
#include "IDbk.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "DbgEvThread.h"
#include "DbkLock.h"
#include "Eval32.h"
#include "ProgramFile.h"
#include "W32EvThread.h"
#include "W32ProcFactory.h"
#include "WMHooks.h"

namespace dbk {

IDbk* IDbk::instance_ = nullptr;

namespace {
HINSTANCE gModule = nullptr;

// Reads an opened program file.
class FileBytes : public ByteSource {
  public:
    explicit FileBytes(HANDLE h) : h_(h) {}
    size_t readAt(uint32_t offset, void* buf, size_t n) override {
        // INVALID_SET_FILE_POINTER can also be the low half of a valid position, so only the last
        // error settles whether the seek failed. A failed seek or read gives 0, and a read that
        // meets the end of the file gives the smaller count, so callers must use the returned
        // length.
        if (SetFilePointer(h_, LONG(offset), nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER &&
            GetLastError() != NO_ERROR)
            return 0;
        DWORD got = 0;
        if (!ReadFile(h_, buf, DWORD(n), &got, nullptr)) return 0;
        return got;
    }

  private:
    HANDLE h_;
};
}  // namespace

// Until setKernelModule stores a handle, this answers with the executable's module, because
// GetModuleHandleA(nullptr) names the program that started the process.
HINSTANCE kernelModule() {
    return gModule ? gModule : GetModuleHandleA(nullptr);
}
void setKernelModule(HINSTANCE m) {
    gModule = m;
}

// Holds the kernel's critical section for the scope of the object. A nonzero skip leaves it alone
// at both ends, so enter and leave stay paired. The section is reentrant: a thread that already
// holds it can call another locking method without blocking itself.
DbkLock::DbkLock(IDbk* dbk, const char* what, int skip) : dbk_(dbk), skip_(skip), what_(what) {
    if (!skip_) dbk_->lock();
}
DbkLock::~DbkLock() {
    if (!skip_) dbk_->unlock();
}

// Starts with an allocated empty string, so launcher is never null: getOption can copy from it and
// setOption can delete[] it without a special case. The length of 1 counts the terminating 0.
IDbk::IDbkOpts::IDbkOpts() : launcher(new char[1]{0}) {}
IDbk::IDbkOpts::~IDbkOpts() {
    delete[] launcher;
}

IDbk::IDbk(DbkClntOps* client, HINSTANCE mod)
    : module(mod), contParms(this), isNT((GetVersion() & 0x80000000u) == 0), client_(client) {
    InitializeCriticalSection(&cs_);
    wmHooks = new WMHooks(this);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = &WndProc;
    wc.hInstance = module;
    wc.lpszClassName = kWindowClass;
    RegisterClassA(&wc);  // already registered by an earlier kernel object: fine
    // The window belongs to the constructing thread, and only that thread can fetch its messages
    // in waitEvents. If creation fails, synchWnd stays null and waitEvents returns 0 at once.
    synchWnd =
        CreateWindowExA(0, kWindowClass, kWindowTitle, WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, module, nullptr);
}

// The critical section goes after the window, event thread, processes, evaluator and hooks, since
// code run by their teardown may still lock the kernel.
IDbk::~IDbk() {
    if (synchWnd) DestroyWindow(synchWnd);
    synchWnd = nullptr;
    delete ev32;
    ev32 = nullptr;
    currentEvThread = nullptr;
    procs.deleteAll();
    // eval and compilerLib are held as void*, so the casts are needed for their destructors to
    // run.
    delete static_cast<Eval32*>(eval);
    eval = nullptr;
    delete static_cast<EvalLibrary*>(compilerLib);
    compilerLib = nullptr;
    delete wmHooks;
    wmHooks = nullptr;
    DeleteCriticalSection(&cs_);
    if (instance_ == this) instance_ = nullptr;
    // The class points into this library, which the IDE may unload.
    UnregisterClassA(kWindowClass, module);
}

// Bit 0 of flags asks for the storage to be freed as well; without it only the destructor runs and
// the memory stays with the caller.
void IDbk::destroy(uint32_t flags) {
    if (flags & 1)
        delete this;
    else
        this->~IDbk();
}

W32EvThread* IDbk::evThread() {
    if (!ev32) ev32 = new W32EvThread(this);
    return ev32;
}

// Classifies the program file first and starts a process only if its kind is accepted. outNo is
// zeroed up front, so after a failure the caller sees 0, which is no process number because
// nextProcNo counts from 1.
DbkResultWord IDbk::newProcess(int32_t* outNo, DbkProcClntOps* sink, const char* path,
                               const char* args, const char* env, const char* dir) {
    DbkLock lock(this, "IDbk::newProcess");
    if (outNo) *outNo = 0;
    HANDLE h = path ? CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)
                    : INVALID_HANDLE_VALUE;
    if (h == INVALID_HANDLE_VALUE) return DbkResult::error(ERR_OPEN);
    FileBytes bytes(h);
    ProgramClass pc = classifyProgram(path, bytes);
    // Closed before the result is examined, so the refused and the accepted path both release the
    // file.
    CloseHandle(h);
    if (pc.kind == ProgramKind::REFUSED) return DbkResult::error(pc.errCode);
    IProc* p = nullptr;
    DbkResult r = startW32Proc(this, nextProcNo(), sink, path, args, env, dir, &p);
    // A deferred start counts as accepted: the process joins the list and its number is handed out
    // before the outcome is known. After any other result the object is destroyed here, and its
    // number is not used again.
    if (p && (r.isOk() || r.isDeferred())) {
        procs.append(p);
        if (outNo) *outNo = p->number;
    } else if (p) {
        p->destroy(1);
    }
    return r;
}

DbkResultWord IDbk::newProcessPid(int32_t* outNo, DbkProcClntOps* sink, uint32_t pid) {
    DbkLock lock(this, "IDbk::newProcess(pid)");
    if (outNo) *outNo = 0;
    IProc* p = nullptr;
    DbkResult r = attachW32Proc(this, nextProcNo(), sink, pid, &p);
    // Unlike newProcess, only an OK result keeps the object; the attach path has no deferred case.
    if (p && r.isOk()) {
        procs.append(p);
        if (outNo) *outNo = p->number;
    } else if (p) {
        p->destroy(1);
    }
    return r;
}

// Only cuts the link to the IDE. The object stays in procs and can still be found until
// removeProcess takes it out, which is why IProc tests sink before calling it.
DbkResultWord IDbk::destroyProcess(int32_t procNo) {
    DbkLock lock(this, "Idbk::destroyProcess");
    IProc* p = findProcByNumber(procNo);
    if (!p) return DbkResult::error(ERR_NO_SUCH);
    p->sink = nullptr;
    return DbkResult::ok();
}

DbkResultWord IDbk::getProcIds(int32_t*, int32_t, int32_t*) {
    DbkLock lock(this, "IDbk::getProcIds");
    return DbkResult::ok();
}

// The lock covers the search only; the returned pointer is used after it is released and is valid
// until removeProcess deletes the process.
DbkProc* IDbk::getProc(int32_t procNo) {
    DbkLock lock(this, "Idbk::getProc");
    return findProcByNumber(procNo);
}

IProc* IDbk::findProcByNumber(int32_t procNo) {
    for (IProc* p : procs)
        if (p->getId() == procNo) return p;
    return nullptr;
}

IProc* IDbk::findProcByPid(uint32_t pid) {
    for (IProc* p : procs)
        if (p->getPid() == pid) return p;
    return nullptr;
}

void IDbk::removeProcess(IProc* p) {
    // The client hears of it first, while p is still listed and alive; after destroy(1) the
    // pointer is dead for every holder.
    if (client_) client_->procDestroyed(p);
    procs.remove(p);
    p->destroy(1);
}

int32_t IDbk::getErrInfo(ErrInfo* to) {
    return to ? errInfo.copyTo(to) : 0;
}

// Evaluates without a process, through a threadless host made on the first call and kept in eval.
// If its evaluator cannot be loaded, buf becomes an empty string and the result is -1; the host is
// kept, so the next call tries the load again.
int32_t IDbk::evaluate(const char* expr, char* buf, int32_t len, void* r1, void* r2, void* r3,
                       void* r4, void* r5) {
    DbkLock lock(this, "IDbk::evaluate");
    auto* host = static_cast<Eval32*>(eval);
    if (!host) {
        host = new Eval32(this, nullptr);
        host->threadless = 1;
        eval = host;
    }
    if (!host->evaluator && !host->load().isOk()) {
        if (buf && len > 0) buf[0] = 0;
        return -1;
    }
    DbEval32* e = host->fetch();
    // No frame: the twelve bytes of the address value are 0.
    int32_t r = e->evaluate(expr, buf, len, static_cast<uint32_t*>(r1),
                            EvalWord(reinterpret_cast<uintptr_t>(r2)), EvalFrame{},
                            EvalWord(reinterpret_cast<uintptr_t>(r3)), static_cast<uint32_t*>(r4),
                            static_cast<uint32_t*>(r5));
    e->invalidate();
    return r;
}

DbkResultWord IDbk::getOption(DbkOption* opt) {
    if (!opt || opt->tag != DbkOption::kTag) return DbkResult::error(ERR_OPTION);
    switch (opt->option) {
        case 1:
            opt->value = opts.childFlag;
            return DbkResult::ok();
        case 2: {
            uint32_t n = opt->value;
            auto* buf = reinterpret_cast<char*>(uintptr_t(opt->word3));
            if (n != 0 && buf) {
                uint32_t copy = n < opts.launcherLen ? n : opts.launcherLen;
                std::memcpy(buf, opts.launcher, copy);
                // Ends the text within the caller's n bytes. With "java" stored (launcherLen 5)
                // and n = 3, "jav" is copied and the last byte overwritten, leaving "ja". With n =
                // 10 the five stored bytes already include the 0.
                buf[n - 1] = 0;
            }
            return DbkResult::ok();
        }
        default:
            return DbkResult::error(ERR_OPTION);
    }
}

int32_t IDbk::setOption(const DbkOption* opt) {
    if (!opt || opt->tag != DbkOption::kTag) return 0;
    switch (opt->option) {
        case 1:
            opts.childFlag = opt->value;
            return 1;
        case 2: {
            auto* text = reinterpret_cast<const char*>(uintptr_t(opt->word3));
            // A zero value or a null text is accepted but changes nothing, so the launcher cannot
            // be cleared this way; passing an empty string does that.
            if (opt->value == 0 || !text) return 1;
            size_t len = std::strlen(text) + 1;
            char* copy = new char[len];
            std::memcpy(copy, text, len);
            delete[] opts.launcher;
            opts.launcher = copy;
            opts.launcherLen = uint32_t(len);
            return 1;
        }
        default:
            return 0;
    }
}

// Pumps the hidden window's messages until one of them sets eventHandled, and then returns 1. A
// timeout, WM_QUIT or a failing GetMessageA returns 0. A timeout of 0 sets no timer, so the wait
// has no time limit.
int32_t IDbk::waitEvents(uint32_t timeoutMs) {
    HWND w = synchWnd;
    if (!w) return 0;
    const UINT_PTR kTimer = 0;
    if (timeoutMs) SetTimer(w, kTimer, timeoutMs, nullptr);
    int32_t answer = 0;
    MSG msg;
    for (;;) {
        BOOL got = GetMessageA(&msg, w, 0, 0);
        // GetMessageA reports an error as -1, which a plain truth test would take for a message.
        if (got == 0 || got == -1) break;
        if (msg.message == WM_TIMER) break;
        // Cleared before each dispatch, so that only the message about to be handled can end the
        // wait, not a flag left from earlier.
        eventHandled = 0;
        DispatchMessageA(&msg);
        if (eventHandled) {
            answer = 1;
            break;
        }
    }
    // The timer must not outlive the wait, or it would end the next wait at a stale tick.
    if (timeoutMs && IsWindow(w)) KillTimer(w, kTimer);
    return answer;
}

}  // namespace dbk
