// The evaluator host of a process: loading the expression compiler's evaluator and telling it
// which host is current.
#pragma once
#include <windows.h>

#include "DbEval32.h"
#include "DbkAbi.h"
#include "DbkResult.h"
#include "EvalHost.h"

namespace dbk {

class IDbk;
class W32Proc;

// The factory exported by the expression compiler library at ordinal 8.
using EvalFactory = DbEval32*(DBK_CDECL*)(DbEval32ClntOps* host, int32_t threadless);

// One per kernel, made with the first loaded evaluator.
struct EvalLibrary {
    IDbk* dbk;
    EvalFactory factory;
    HMODULE module;
    void* currentHost;
};

class W32Thread;
class SymTab32;

// The host of a process runs its requests on its own evaluator thread, so that an evaluation
// can wait in the middle for a function call the debuggee runs; the process-less host of
// IDbk::evaluate has no thread.
class Eval32 final : public EvalHost {
  public:
    Eval32(IDbk* dbk, W32Proc* proc);
    ~Eval32() override;
    Eval32(const Eval32&) = delete;
    Eval32& operator=(const Eval32&) = delete;

    // Obtains the evaluator (from the IDE, or the library's factory); error 6 when none.
    DbkResult load();
    // The evaluator, made the current host's; null before a successful load.
    DbEval32* fetch();
    void processStarted();
    void processEnded();
    void invalidate();
    DbEval32ClntOps* host() { return this; }

    // Modules: a new table for the module (file handle or none, base or 0, path or none),
    // added to the process; its removal; every table's removal at the process's end.
    SymTab32* loadModule(HANDLE file, uint32_t base, const char* path);
    void unloadModule(SymTab32* table);

    // DbEval32ClntOps.
    int32_t isActive() override { return 1; }
    DbkRegs* getRegs() override;
    void readRegs(DbkRegs* to) override;
    DbkRegs* writeRegs(const DbkRegs* from) override;
    int32_t reserved4() override { return 0; }
    int32_t writeMem(uint32_t address, const void* buf, int32_t n) override;
    int32_t readMem(uint32_t address, void* buf, int32_t n) override;
    void reserved10() override {}
    int32_t getThreadId() override;
    void reserved14() override {}

    IDbk* dbk;
    W32Proc* proc;  // none for the process-less host of IDbk::evaluate
    int32_t threadless = 0;
    W32Thread* current = nullptr;
    DbEval32* evaluator = nullptr;

    // IDE's thread: makes thread current and runs the filled request. Answers OK when it
    // finished, else the registration of the call it started (DEFERRED).
    DbkResult runRequest(W32Thread* thread);

  protected:
    DbEval32* evaluatorForRequest() override { return fetch(); }
    bool threadOnEventException() override;
    uint32_t rtlUnwindAddress() override;
    uint32_t scratchPage() override;
    int32_t scratchReady() override;
    uint32_t callReturnAddress() override;
    bool threadWords(ThreadWords& out) override;
    void setThreadWords(const ThreadWords& w) override;
    void saveThreadRegs(int32_t save) override;
    DbkResult registerCall() override;
    void dropCall() override;

  private:
    static DWORD WINAPI evalThread(void* self);
    EvalSignals* signals_ = nullptr;
    HANDLE thread_ = nullptr;
};

// Loads the expression compiler library: COMPILERDLL when set (a bare name is taken from the
// kernel's folder), else xtal32.dll in the kernel's folder; never through the DLL search path.
HMODULE loadCompilerLibrary(DWORD* systemError);

}  // namespace dbk
