// The instruction step over: the decoder tells calls and repeated string instructions, which
// run to the next instruction under a temporary callback; the rest is traced once.
#include "InstrStepOverHndlr.h"

#include "DbgEvThread.h"
#include "IDbk.h"
#include "IDisasm.h"
#include "RunHndlr.h"
#include "StmtScan.h"
#include "W32Proc.h"
#include "W32Thread.h"

namespace dbk {

InstrStepOverHndlr::InstrStepOverHndlr(W32Proc* p, W32Thread* t)
    : TempTargetCmd(HK_INSTR_STEP_OVER_CMD, p, t) {}

uint32_t InstrStepOverHndlr::targetAt(uint32_t address) {
    // The process's reads hide the kernel's own int3s, so the decoder sees the program's bytes.
    IDisasm d(w32proc(), thread);
    return stepOverTarget(d, address);
}

int InstrStepOverHndlr::start(DbkResult* r) {
    W32Proc* p = w32proc();
    if (thread->runState != STOPPED) {
        *r = DbkResult::error(ERR_STATE);
        return 3;
    }
    uint32_t at = thread->ctx.currAddr();
    AddrBreakHndlr* h = findAddrHndlr(p, at);
    if (h && !h->removed) {
        steppedOver = h;
        stepOverAddr(h, thread, this);
        return deferred(r);
    }
    if (uint32_t next = targetAt(at)) {
        plantTarget(next);
    } else {
        traceOnce();
    }
    p->runHndlr->request(ALL_RUNNING, this, nullptr);
    return deferred(r);
}

void InstrStepOverHndlr::done() {
    thread->stopReasons = STEP_DONE;
    complete();
    w32proc()->finishEvent(NO_CONTINUE);
}

int InstrStepOverHndlr::handleEvent() {
    W32Thread* t = eventThread();
    int32_t v = reduceValue();
    if (t != thread && v != THREAD_EXIT) return 0;
    W32Proc* p = w32proc();
    switch (v) {
        case INSTR_STEP:
            endTrace();
            if (steppedOver) {
                // The thread stepped off a breakpoint: a call there still has to run over.
                uint32_t from = steppedOver->address;
                steppedOver = nullptr;
                uint32_t next = targetAt(from);
                if (next && next != thread->ctx.currAddr()) {
                    plantTarget(next);
                    p->runHndlr->dropRequests(this);
                    p->runHndlr->request(ALL_RUNNING, this, nullptr);
                    return 1;
                }
            }
            done();
            break;
        case AT_BKPT:
            removeTarget();
            done();
            break;
        case RV_ALL_RUNNING:
            break;
        case THREAD_EXIT:
            if (t != thread) return 0;
            removeTarget();
            complete(ERR_CANCELLED);
            break;
        default:
            done();
            break;
    }
    p->runHndlr->dropRequests(this);
    return 1;
}

void InstrStepOverHndlr::cancel() {
    removeTarget();
    complete(ERR_CANCELLED);
}

}  // namespace dbk
