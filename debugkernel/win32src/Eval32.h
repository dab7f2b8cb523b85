// The evaluator host of a process: loading the expression compiler's evaluator and telling it
// which host is current.
#pragma once
#include <windows.h>

#include "DbEval32.h"
#include "DbkAbi.h"
#include "DbkResult.h"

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

class Eval32 final : public DbEval32ClntOps {
  public:
    Eval32(IDbk* dbk, W32Proc* proc) : dbk(dbk), proc(proc) {}
    ~Eval32();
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
    uint32_t beginCall() override { return 0; }
    void endCall() override {}
    int32_t runCall(uint32_t) override { return 0; }
    void reserved10() override {}
    uint32_t allocScratch(int32_t) override { return 0; }
    void freeScratch(uint32_t) override {}
    int32_t getThreadId() override;
    void reserved14() override {}

    IDbk* dbk;
    W32Proc* proc;  // none for the process-less host of IDbk::evaluate
    int32_t threadless = 0;
    W32Thread* current = nullptr;
    DbEval32* evaluator = nullptr;
};

// Loads the expression compiler library: COMPILERDLL when set (a bare name is taken from the
// kernel's folder), else xtal32.dll in the kernel's folder; never through the DLL search path.
HMODULE loadCompilerLibrary(DWORD* systemError);

}  // namespace dbk
