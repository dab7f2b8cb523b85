// Creation of the Win32 process objects that the kernel object starts, attaches and adopts.
#pragma once
#include <cstdint>

#include "DbkResult.h"

namespace dbk {

class IDbk;
class IProc;
class DbkProcClntOps;

// Makes the process object numbered number and starts its program (OK or DEFERRED keep it);
// *out receives the object, which the caller deletes when the result is neither.
DbkResult startW32Proc(IDbk* dbk, int32_t number, DbkProcClntOps* sink, const char* path,
                       const char* args, const char* env, const char* dir, IProc** out);
// The same for attaching to a running process; only OK keeps it.
DbkResult attachW32Proc(IDbk* dbk, int32_t number, DbkProcClntOps* sink, uint32_t pid, IProc** out);
// A child process of a debuggee, attached on the event thread without a hand-over.
IProc* adoptW32Proc(IDbk* dbk, int32_t number, uint32_t pid, uint32_t tid);

}  // namespace dbk
