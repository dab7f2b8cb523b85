// A function call in the debuggee: run, caught at its return address, handed back to the
// evaluator thread, which either finishes its request or asks for the next call.
#include "FCallHndlr.h"

#include "DbgEvThread.h"
#include "IDbk.h"
#include "IInspect.h"
#include "RunHndlr.h"
#include "W32Proc.h"
#include "W32Thread.h"

namespace dbk {

namespace {
// A cancelled call whose evaluator keeps asking for calls is given up after this many answers.
constexpr int kCancelRounds = 100;
}  // namespace

FCallHndlr::FCallHndlr(W32Proc* p, W32Thread* t, uint32_t ret)
    : W32Cmd(HK_FCALL, p, EV_REDUCE), thread(t), returnAddress(ret) {
    planted = plantCallback(p, ret, &returned, this, t, true) != nullptr;
}

FCallHndlr::~FCallHndlr() {
    Eval32& ev = w32proc()->eval;
    if (ev.args.fcall == this) ev.callFinished();
}

IThread* FCallHndlr::getThread() {
    return thread;
}

int FCallHndlr::start(DbkResult* r) {
    return deferred(r);
}

int32_t FCallHndlr::returned(uint32_t address, AddrBreakHndlr::CallBack* cb, W32Proc* p,
                             W32Thread* t) {
    auto* self = static_cast<FCallHndlr*>(cb->user);
    if (t != self->thread || !self->callRunning) return 0;
    t->inFunctionCall = 0;
    if (AddrBreakHndlr* h = findAddrHndlr(p, address)) h->leaveTarget(self, AT_BKPT);
    return 0;
}

DbkResult FCallHndlr::runCall() {
    W32Proc* p = w32proc();
    if (DbkRegs* r = thread->ctx.regs()) r->eip = p->eval.args.callAddress;
    thread->inFunctionCall = 1;
    callRunning = 1;
    return p->runHndlr->request(ALL_RUNNING, this, nullptr);
}

void FCallHndlr::removeReturnBreak() {
    if (!planted) return;
    removeCallback(w32proc(), returnAddress, &returned, this, thread);
    planted = 0;
}

void FCallHndlr::takeResult() {
    Eval32& ev = w32proc()->eval;
    uint32_t ticket = result.ticket;
    result = ev.requestResult();
    result.ticket = ticket;
    // The inspector that asked gets its answer: OK, and for inspections their result count.
    if (auto* in = static_cast<IInspect*>(ev.args.waitingInspector)) {
        if (ev.args.kind <= REQ_REFRESH)
            in->deliver(ev.args.resultWord);
        else
            in->result = DbkResult::ok();
        ev.args.waitingInspector = nullptr;
    }
}

int FCallHndlr::handleEvent() {
    W32Proc* p = w32proc();
    int32_t v = reduceValue();
    W32Thread* t = eventThread();
    if (t != thread || (v != AT_BKPT && v != THREAD_EXIT)) return 1;
    Eval32& ev = p->eval;
    const bool died = v == THREAD_EXIT || ev.args.threadDied;
    callRunning = 0;
    thread->inFunctionCall = 0;
    thread->stopReasons |= FCALL_RETURN;
    p->runHndlr->dropRequests(this);
    if (!ev.callReturned(died)) {
        // The evaluator wants a further call of the same request.
        runCall();
        return 1;
    }
    removeReturnBreak();
    takeResult();
    state = COMPLETED;
    if (v != THREAD_EXIT) p->finishEvent(NO_CONTINUE);
    return 1;
}

void FCallHndlr::cancel() {
    W32Proc* p = w32proc();
    Eval32& ev = p->eval;
    if (callRunning) {
        callRunning = 0;
        thread->inFunctionCall = 0;
        for (int i = 0; i < kCancelRounds && !ev.callReturned(true); ++i) {
        }
        takeResult();
    }
    removeReturnBreak();
    uint32_t ticket = result.ticket;
    result = ErrInfo::error(ERR_CANCELLED);
    result.ticket = ticket;
    p->runHndlr->dropRequests(this);
    if (ev.args.fcall == this) ev.callFinished();
    state = COMPLETED;
}

}  // namespace dbk
