// Process creation for the kernel object. This build has no Win32 process class yet: starting
// and attaching are refused by the system's "not implemented" code, and child processes are
// not adopted.
#include "W32ProcFactory.h"

#include <windows.h>

#include "ErrInfo.h"
#include "IDbk.h"

namespace dbk {

static DbkResult refuse(IDbk* dbk, IProc** out) {
    *out = nullptr;
    dbk->setLastError(ErrInfo::osError(ERR_OS, ERROR_CALL_NOT_IMPLEMENTED));
    return DbkResult::error(ERR_OS, true);
}

DbkResult startW32Proc(IDbk* dbk, int32_t, DbkProcClntOps*, const char*, const char*, const char*,
                       const char*, IProc** out) {
    return refuse(dbk, out);
}

DbkResult attachW32Proc(IDbk* dbk, int32_t, DbkProcClntOps*, uint32_t, IProc** out) {
    return refuse(dbk, out);
}

IProc* adoptW32Proc(IDbk*, int32_t, uint32_t, uint32_t) {
    return nullptr;
}

}  // namespace dbk
