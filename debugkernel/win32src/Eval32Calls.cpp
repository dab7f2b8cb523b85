// The Win32 host's side of requests and function calls: the current thread's state, the
// scratch page and loader breakpoint of the process, and the call's command.
#include "DbgEvThread.h"
#include "Eval32.h"
#include "EventRecord.h"
#include "FCallHndlr.h"
#include "W32Proc.h"
#include "W32Thread.h"

namespace dbk {

DbkResult Eval32::runRequest(W32Thread* t) {
    current = t;
    if (issue()) return DbkResult::ok();
    // The evaluator thread waits in runCall: start the call it asked for.
    if (auto* h = static_cast<FCallHndlr*>(args.fcall)) h->runCall();
    return args.callRegistration;
}

bool Eval32::threadOnEventException() {
    return current && current->exc.hasException &&
           current->exc.eventCounter == int32_t(gEventCounter);
}

uint32_t Eval32::rtlUnwindAddress() {
    if (!proc) return 0;
    uint32_t a = proc->findExport("KERNEL32.DLL", "RtlUnwind", proc->rtlUnwindAddr);
    return a == W32Proc::kNotFound ? 0 : a;
}

uint32_t Eval32::scratchPage() {
    return proc ? proc->scratch.page : 0;
}

int32_t Eval32::scratchReady() {
    return proc && proc->scratch.state == 3;
}

uint32_t Eval32::callReturnAddress() {
    return proc ? proc->loaderBpAddress : 0;
}

bool Eval32::threadWords(ThreadWords& out) {
    if (!current) return false;
    out.lastStoppedAt = current->exc.lastStoppedAt;
    out.stopReasons = current->stopReasons;
    out.lastAddress = current->exc.lastAddress;
    out.seen = current->exc.seen;
    out.repeatCount = current->exc.repeatCount;
    return true;
}

void Eval32::setThreadWords(const ThreadWords& w) {
    if (!current) return;
    current->exc.lastStoppedAt = w.lastStoppedAt;
    current->stopReasons = w.stopReasons;
    current->exc.lastAddress = w.lastAddress;
    current->exc.seen = w.seen;
    current->exc.repeatCount = w.repeatCount;
}

void Eval32::saveThreadRegs(int32_t save) {
    if (current) current->ctx.saveRegs(save);
}

DbkResult Eval32::registerCall() {
    if (!proc || !current) return DbkResult::error(ERR_STATE);
    auto* h = new FCallHndlr(proc, current, proc->loaderBpAddress);
    if (!h->planted) {
        // Nothing would catch the return.
        delete h;
        return DbkResult::error(ERR_STATE);
    }
    args.fcall = h;
    return addHndlr(proc->handlers, h);
}

void Eval32::dropCall() {
    auto* h = static_cast<FCallHndlr*>(args.fcall);
    if (!h || !proc) return;
    h->cancel();
    delHndlr(proc->handlers, h, false);
}

}  // namespace dbk
