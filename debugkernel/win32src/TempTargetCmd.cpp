// The temporary callback of a thread command: planted for the command's thread only, it hands
// AT_BKPT to the command once the callback has returned.
#include "TempTargetCmd.h"

#include "W32Proc.h"
#include "W32Thread.h"

namespace dbk {

TempTargetCmd::TempTargetCmd(int32_t k, W32Proc* p, W32Thread* t)
    : W32Cmd(k, p, EV_REDUCE), thread(t) {}

IThread* TempTargetCmd::getThread() {
    return thread;
}

int32_t TempTargetCmd::reached(uint32_t address, AddrBreakHndlr::CallBack* cb, W32Proc* p,
                               W32Thread*) {
    if (AddrBreakHndlr* h = findAddrHndlr(p, address))
        h->leaveTarget(static_cast<TempTargetCmd*>(cb->user), AT_BKPT);
    return 0;
}

void TempTargetCmd::plantTarget(uint32_t address) {
    target = address;
    plantCallback(w32proc(), address, &reached, this, thread, true);
}

void TempTargetCmd::removeTarget() {
    if (!target) return;
    removeCallback(w32proc(), target, &reached, this, thread);
    target = 0;
}

void TempTargetCmd::traceOnce() {
    thread->ctx.setTraceFlag(1);
    thread->exc.stepOwner = this;
}

void TempTargetCmd::endTrace() {
    if (thread->exc.stepOwner != this) return;
    thread->exc.stepOwner = nullptr;
    thread->ctx.setTraceFlag(0);
}

}  // namespace dbk
