// Process creation for the kernel object: Win32 processes started, attached or adopted.
#include "W32ProcFactory.h"

#include "IDbk.h"
#include "W32Proc.h"

namespace dbk {

DbkResult startW32Proc(IDbk* dbk, int32_t number, DbkProcClntOps* sink, const char* path,
                       const char* args, const char* env, const char* dir, IProc** out) {
    auto* p = new W32Proc(dbk, number, sink);
    *out = p;
    return p->start(path, args, env, dir);
}

DbkResult attachW32Proc(IDbk* dbk, int32_t number, DbkProcClntOps* sink, uint32_t pid,
                        IProc** out) {
    auto* p = new W32Proc(dbk, number, sink);
    *out = p;
    return p->attach(pid);
}

IProc* adoptW32Proc(IDbk*, int32_t, uint32_t, uint32_t) {
    // Child processes run on undebugged: adopting them needs the event thread's attach path.
    return nullptr;
}

}  // namespace dbk
