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

IProc* adoptW32Proc(IDbk* dbk, int32_t number, uint32_t pid, uint32_t) {
    // No sink yet: the window procedure asks the IDE for one once the process is listed.
    auto* p = new W32Proc(dbk, number, nullptr);
    if (p->adopt(pid).isOk()) return p;
    delete p;  // a child that cannot be adopted is ignored
    return nullptr;
}

}  // namespace dbk
