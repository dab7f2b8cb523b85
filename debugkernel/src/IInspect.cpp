// Inspector bookkeeping: the process's list and the deferred result.
#include "IInspect.h"

#include "DbkLock.h"
#include "IDbk.h"
#include "IProc.h"

namespace dbk {

IInspect::IInspect(IThread* t, IProc* p) : thread(t), proc(p) {
    if (proc) proc->addInspector(this);
}

IInspect::~IInspect() {
    // proc is null when the process died first: its destructor clears the pointer, and no list
    // remains to leave.
    if (proc) proc->removeInspector(this);
}

DbkResultWord IInspect::resultsAvailable() {
    // Without a process there is no kernel to lock, so the stored result is returned directly.
    if (!proc) return result;
    DbkLock lock(proc->dbk, "IInspect::resultsAvailable");
    return result;
}

void IInspect::destroy(uint32_t flags) {
    if (flags & 1)
        delete this;
    else
        this->~IInspect();
}

void IInspect::deliver(int32_t r) {
    result = DbkResult::ok();
    count = r;
}

}  // namespace dbk
