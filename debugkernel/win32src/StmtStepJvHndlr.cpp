// A Java statement step: the step mode written into the thread's execution block, the process
// let go, and the step ended at the first reported bytecode on another source address.
#include "StmtStepJvHndlr.h"

#include "DbgEvThread.h"
#include "EventRecord.h"
#include "IDbk.h"
#include "JavaThread.h"
#include "RunHndlr.h"
#include "W32Proc.h"
#include "W32Thread.h"

namespace dbk {

StmtStepJvHndlr::StmtStepJvHndlr(JavaThread* t, int32_t i)
    : EvHndlr(HK_STMT_STEP_JV, t->proc, true), thread(t), into(i) {
    mask = EV_REDUCE;
}

IThread* StmtStepJvHndlr::getThread() {
    return thread->native;
}

// Refuses with 3, before the step mode is touched, when the thread isn't STOPPED or when another
// unfinished Java step already belongs to it. A thread thus has one step at a time, which its
// single pendingStep link relies on.
int StmtStepJvHndlr::start(DbkResult* r) {
    if (thread->runState != STOPPED) {
        *r = DbkResult::error(ERR_STATE);
        return 3;
    }
    for (EvHndlr* h : proc->handlers.list)
        if (h != this && h->kind == HK_STMT_STEP_JV && h->state != COMPLETED &&
            static_cast<StmtStepJvHndlr*>(h)->thread == thread) {
            *r = DbkResult::error(ERR_STATE);
            return 3;
        }
    if (!thread->setStepMode(into ? 1 : 2)) {
        *r = DbkResult::error(ERR_NO_FRAME);
        return 3;
    }
    startAddress = thread->currentAddress();
    thread->pendingStep = this;
    notifyDone = 1;
    auto* p = static_cast<W32Proc*>(proc);
    *r = p->runHndlr->request(ALL_RUNNING, this, nullptr);
    // An accepted request only means that the process is being let go, so the caller gets a
    // deferred answer tied to this handler's result, which finish or cancel fills in later.
    if (r->isOk()) *r = makeDeferred(proc->dbk, result);
    return 1;
}

int StmtStepJvHndlr::handleEvent() {
    EventRecord& e = proc->dbk->currentEvThread->event();
    // The reduce event has to be addressed to this handler; anything else is answered 0 and left
    // to others.
    if (e.kind != EV_REDUCE || !e.reduceHead || e.reduceHead->hndlr != this) return 0;
    int32_t v = e.reduceHead->value;
    auto* p = static_cast<W32Proc*>(proc);
    // The request has done its work once everything runs, so it is dropped while the step itself
    // stays pending.
    if (v == RV_ALL_RUNNING) {
        p->runHndlr->dropRequests(this);
        return 1;
    }
    if (v == THREAD_EXIT) {
        cancel();
        return 1;
    }
    if (v != STMT_FOUND && v != AT_BKPT) return 1;
    if (thread->currentAddress() == startAddress) {
        p->finishEvent(CONTINUE);  // still on the statement where the step began
        return 1;
    }
    // The step is completed and its mode switched off before the stop reasons are set and the
    // event is held, so the thread stops with no step left on it.
    finish();
    thread->native->stopReasons = DbkTStop_INTERP_EVENT;
    thread->stopReasons = AT_BP;
    p->finishEvent(NO_CONTINUE);
    return 1;
}

void StmtStepJvHndlr::finish() {
    result.status = ST_OK;
    result.errCode = 0;
    result.infoType = EI_NONE;
    static_cast<W32Proc*>(proc)->runHndlr->dropRequests(this);
    state = COMPLETED;
    thread->pendingStep = nullptr;
    thread->setStepMode(0);
}

// Also reached from handleEvent when the thread exits. A completed step is left alone, so a late
// cancel can't turn its ST_OK into ERR_CANCELLED, and pendingStep is cleared only while it still
// names this step.
void StmtStepJvHndlr::cancel() {
    if (state == COMPLETED) return;
    result.status = ST_ERR;
    result.errCode = ERR_CANCELLED;
    result.infoType = EI_NONE;
    state = COMPLETED;
    if (thread->pendingStep == this) thread->pendingStep = nullptr;
    thread->setStepMode(0);
}

}  // namespace dbk
