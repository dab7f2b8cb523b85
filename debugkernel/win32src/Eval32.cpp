// Loading the evaluator: the IDE's, or the ordinal-8 factory of the expression compiler library.
#include "Eval32.h"

#include <cstring>

#include "DbkClntOps.h"
#include "IDbk.h"

namespace dbk {

namespace {

EvalLibrary* library(IDbk* k) {
    return static_cast<EvalLibrary*>(k->compilerLib);
}

// The folder of the kernel library, with its trailing '\'; empty when unknown.
size_t kernelFolder(char* buf, size_t len) {
    DWORD n = GetModuleFileNameA(kernelModule(), buf, DWORD(len));
    // A return equal to len means the path was cut short, so it counts as unknown just like a
    // failure.
    if (n == 0 || n >= len) return 0;
    size_t cut = 0;
    for (size_t i = 0; i < n; ++i)
        if (buf[i] == '\\' || buf[i] == '/') cut = i + 1;
    buf[cut] = 0;
    return cut;
}

// Any of the three marks makes the name a path that is used as given. The colon catches a drive
// with no slash, such as C:xtal32.dll.
bool hasFolder(const char* name) {
    return std::strchr(name, '\\') || std::strchr(name, '/') || std::strchr(name, ':');
}

}  // namespace

HMODULE loadCompilerLibrary(DWORD* systemError) {
    char name[MAX_PATH];
    DWORD n = GetEnvironmentVariableA("COMPILERDLL", name, sizeof name);
    // A result of sizeof name or more means the value did not fit and the buffer can't be used, so
    // the default name replaces it just as when the variable is unset.
    if (n == 0 || n >= sizeof name) std::strcpy(name, "xtal32.dll");
    // Room for both parts at their longest: a folder of 259 characters, a name of 259 and the
    // terminator make 519 of the 520 bytes.
    char path[2 * MAX_PATH];
    if (hasFolder(name)) {
        std::strcpy(path, name);
    } else {
        size_t cut = kernelFolder(path, MAX_PATH);
        if (cut == 0) {
            *systemError = ERROR_MOD_NOT_FOUND;
            return nullptr;
        }
        std::strcat(path, name);
    }
    // With a full path this flag makes Windows look for the library's own dependencies in the
    // library's folder instead of the program's.
    HMODULE m = LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    *systemError = m ? 0 : GetLastError();
    return m;
}

namespace {

// The host's two events: manual-reset, created non-signalled.
class W32EvalSignals final : public EvalSignals {
  public:
    // Manual-reset events stay signalled until reset, so a set that comes before the matching wait
    // is not lost. In return, each waiter must reset the event after waking, or its next wait
    // would return at once.
    W32EvalSignals()
        : request_(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
          done_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
    ~W32EvalSignals() override {
        if (request_) CloseHandle(request_);
        if (done_) CloseHandle(done_);
    }
    void setRequest() override { SetEvent(request_); }
    void waitRequest() override { WaitForSingleObject(request_, INFINITE); }
    void resetRequest() override { ResetEvent(request_); }
    void setDone() override { SetEvent(done_); }
    void waitDone() override { WaitForSingleObject(done_, INFINITE); }
    void resetDone() override { ResetEvent(done_); }

  private:
    HANDLE request_;
    HANDLE done_;
};

// Milliseconds the destructor gives the evaluator thread to leave by itself.
constexpr DWORD kThreadEndWait = 2000;

}  // namespace

Eval32::Eval32(IDbk* k, W32Proc* p)
    : EvalHost(p ? new W32EvalSignals : nullptr), dbk(k), proc(p) {
    // Must come before the thread starts, because the thread leaves at once if it finds the run
    // flag clear.
    reset();
    if (p) {
        signals_ = signals();
        // Started last and from this constructor's body: by then the members are set and virtual
        // calls made by the thread reach Eval32's overrides, not the pure ones of EvalHost.
        thread_ = CreateThread(nullptr, 0, &Eval32::evalThread, this, 0, nullptr);
    }
}

DWORD WINAPI Eval32::evalThread(void* self) {
    static_cast<Eval32*>(self)->serveRequests();
    return 0;
}

Eval32::~Eval32() {
    // The thread goes first: a call it waits for is abandoned and nothing of a thread is
    // touched any more; the evaluator it may still be inside is released after it.
    current = nullptr;
    if (thread_) {
        stopThread();
        if (WaitForSingleObject(thread_, kThreadEndWait) != WAIT_OBJECT_0)
            TerminateThread(thread_, 0);
        CloseHandle(thread_);
    }
    // Closes the event handles, which the thread may be waiting on until it has ended.
    delete signals_;
    if (evaluator) {
        DbEval32* e = fetch();
        e->release();
        // fetch has just made this host the library's current one. Clearing the entry keeps a
        // destroyed host from staying there and makes the next host's fetch attach itself.
        if (EvalLibrary* lib = library(dbk); lib && lib->currentHost == this)
            lib->currentHost = nullptr;
    }
}

// Tries the sources in order: the evaluator already held, one from the client, the factory of a
// library loaded earlier, and last a newly loaded library. Failures also go to the kernel's last
// error.
DbkResult Eval32::load() {
    if (evaluator) return DbkResult::ok();
    if (DbkClntOps* c = dbk->client()) evaluator = c->newEvaluator(host());
    if (evaluator) return DbkResult::ok();
    if (EvalLibrary* lib = library(dbk)) {
        if (!lib->factory) {
            dbk->setLastError(ErrInfo::error(ERR_EVALUATOR));
            return DbkResult::error(ERR_EVALUATOR);
        }
        evaluator = lib->factory(host(), threadless);
        if (!evaluator) {
            dbk->setLastError(ErrInfo::error(ERR_EVALUATOR));
            return DbkResult::error(ERR_EVALUATOR);
        }
        lib->currentHost = this;
        return DbkResult::ok();
    }
    HMODULE module = nullptr;
    if (DbkClntOps* c = dbk->client()) module = static_cast<HMODULE>(c->getCompilerModule());
    DWORD err = 0;
    if (!module) module = loadCompilerLibrary(&err);
    if (!module) {
        dbk->setLastError(ErrInfo::osError(ERR_EVALUATOR, err));
        return DbkResult::error(ERR_EVALUATOR, true);
    }
    auto factory = reinterpret_cast<EvalFactory>(
        reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(8))));
    if (!factory) {
        // Read before FreeLibrary, which may overwrite the thread's last error.
        err = GetLastError();
        FreeLibrary(module);
        dbk->setLastError(ErrInfo::osError(ERR_EVALUATOR, err));
        return DbkResult::error(ERR_EVALUATOR, true);
    }
    evaluator = factory(host(), threadless);
    if (!evaluator) {
        FreeLibrary(module);
        dbk->setLastError(ErrInfo::error(ERR_EVALUATOR));
        return DbkResult::error(ERR_EVALUATOR);
    }
    // Stored only once an evaluator exists, so a failed load leaves no record and the next one
    // starts over. Later hosts of this kernel reuse the factory from here.
    dbk->compilerLib = new EvalLibrary{dbk, factory, module, this};
    return DbkResult::ok();
}

DbEval32* Eval32::fetch() {
    if (!evaluator) return nullptr;
    EvalLibrary* lib = library(dbk);
    if (lib) {
        evaluator->detachHost();
        if (lib->currentHost != this) {
            lib->currentHost = this;
            evaluator->setHost(host());
        }
    }
    return evaluator;
}

void Eval32::processStarted() {
    if (DbEval32* e = fetch()) e->processStarted();
}

// processEnded calls this before it removes the symbol tables. Without an evaluator it does
// nothing.
void Eval32::invalidate() {
    if (DbEval32* e = fetch()) e->invalidate();
}

}  // namespace dbk
