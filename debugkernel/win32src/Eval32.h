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

class Eval32 {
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
    DbEval32ClntOps* host() { return reinterpret_cast<DbEval32ClntOps*>(this); }

    IDbk* dbk;
    W32Proc* proc;
    DbEval32* evaluator = nullptr;
};

// Loads the expression compiler library: COMPILERDLL when set (a bare name is taken from the
// kernel's folder), else xtal32.dll in the kernel's folder; never through the DLL search path.
HMODULE loadCompilerLibrary(DWORD* systemError);

}  // namespace dbk
