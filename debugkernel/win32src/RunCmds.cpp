// The default Win32 handler and the run, instruction-step, stop and terminate commands.
#include "RunCmds.h"

#include "AddrBreakHndlr.h"
#include "DbgEvThread.h"
#include "IDbk.h"
#include "RunHndlr.h"
#include "TerminateRules.h"
#include "W32Proc.h"
#include "W32Thread.h"

namespace dbk {

// Turns Win32 debug events into process operations and carries out the run, instruction-step, stop
// and terminate commands as event handlers. A command's start checks its preconditions and answers
// 3 with a final result, or 1 when it stays registered until a later event. The run, step and stop
// commands let threads go through the process's runHndlr, which later posts them a reduce value;
// terminate waits for the exit-process event instead. Their handleEvent then calls complete, and
// where a thread is to stay stopped it finishes the event with NO_CONTINUE.
DefW32Hndlr::DefW32Hndlr(W32Proc* p) : EvHndlr(HK_DEFAULT, p, true) {
    mask = EV_WIN32;
}

int DefW32Hndlr::start(DbkResult* result) {
    *result = DbkResult::deferred(0);
    return 1;
}

int DefW32Hndlr::handleEvent() {
    auto* p = static_cast<W32Proc*>(proc);
    EventRecord& e = proc->dbk->currentEvThread->event();
    // A copy, because the event code is still tested after finishEvent has run.
    const DEBUG_EVENT de = e.win32;
    int32_t mode = CONTINUE;
    int answer = 1;
    switch (de.dwDebugEventCode) {
        case EXCEPTION_DEBUG_EVENT:
            answer = p->onException(de, mode);
            break;
        case CREATE_THREAD_DEBUG_EVENT:
            answer = p->onCreateThread(de, mode);
            break;
        case EXIT_THREAD_DEBUG_EVENT:
            answer = p->onExitThread(de, mode);
            break;
        case CREATE_PROCESS_DEBUG_EVENT:
            mode = p->onCreateProcess(de);
            break;
        case EXIT_PROCESS_DEBUG_EVENT:
            mode = p->onExitProcess(de);
            break;
        case LOAD_DLL_DEBUG_EVENT:
            mode = p->onLoadDll(de);
            break;
        case UNLOAD_DLL_DEBUG_EVENT:
            mode = p->onUnloadDll(de);
            break;
        case OUTPUT_DEBUG_STRING_EVENT:
            mode = p->onOutputDebugString(de);
            break;
        default:
            break;
    }
    // The lookup follows the event operation and may find no thread, for instance when the thread
    // is not in the list; then there is nothing to clear.
    if (de.dwDebugEventCode != EXCEPTION_DEBUG_EVENT &&
        de.dwDebugEventCode != EXIT_PROCESS_DEBUG_EVENT)
        if (auto* t = static_cast<W32Thread*>(p->findThreadByOsId(de.dwThreadId))) t->clearRepeat();
    // The exception and thread operations can answer something other than 1; the event is then
    // left unfinished here and their answer goes back to the caller.
    if (answer == 1) p->finishEvent(mode);
    // The end of the process is offered to the handlers after this one too (a terminate waits
    // for it); the event is finished already.
    if (de.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT) return 0;
    return answer;
}

W32Cmd::W32Cmd(int32_t k, W32Proc* p, uint32_t m) : EvHndlr(k, p, true) {
    mask = m;
}

W32Proc* W32Cmd::w32proc() const {
    return static_cast<W32Proc*>(proc);
}

// Looks at the head of the reduce list only. Any other event kind, or an empty list, gives
// RV_NONE, so callers can switch on the value without testing the event first.
int32_t W32Cmd::reduceValue() const {
    EventRecord& e = proc->dbk->currentEvThread->event();
    return e.kind == EV_REDUCE && e.reduceHead ? e.reduceHead->value : RV_NONE;
}

W32Thread* W32Cmd::eventThread() const {
    return static_cast<W32Thread*>(proc->dbk->currentEvThread->event().thread);
}

// An errCode of 0 means success. Dropping the requests can also take out statement breakpoints and
// page guards, since dropRequests ends in removeUnneeded. The event itself is not finished here;
// callers that want the thread held do that afterwards.
void W32Cmd::complete(uint32_t errCode) {
    result.status = errCode ? ST_ERR : ST_OK;
    result.errCode = errCode;
    result.infoType = EI_NONE;
    w32proc()->runHndlr->dropRequests(this);
    state = COMPLETED;
}

int W32Cmd::deferred(DbkResult* r) {
    *r = makeDeferred(proc->dbk, result);
    notifyDone = 1;
    return 1;
}

namespace {
bool anyStopped(W32Proc* p) {
    for (IThread* t : p->threads)
        if (t->runState == STOPPED) return true;
    return false;
}

// Completed handlers may still be in the list and do not count. self is left out so that a command
// already registered does not refuse itself.
bool pending(W32Proc* p, int32_t kind, EvHndlr* self) {
    for (EvHndlr* h : p->handlers.list)
        if (h != self && h->kind == kind && h->state != COMPLETED) return true;
    return false;
}
}  // namespace

RunCmdHndlr::RunCmdHndlr(W32Proc* p, int32_t first)
    : W32Cmd(HK_RUN_CMD, p, EV_REDUCE), toFirstSource(first) {}

// Refused while another run is pending or when no thread is stopped. If the coordinator could
// resume everything at once, request answers ok and the command is over with 3. If a thread must
// first leave a breakpoint, or statements are planted, the deferred result stands and handleEvent
// completes the command.
int RunCmdHndlr::start(DbkResult* r) {
    W32Proc* p = w32proc();
    if (pending(p, HK_RUN_CMD, this) || !anyStopped(p)) {
        *r = DbkResult::error(ERR_STATE);
        return 3;
    }
    *r = p->runHndlr->request(toFirstSource ? ANY_AT1ST_SOURCE : ALL_RUNNING, this, nullptr);
    if (r->isOk()) return 3;
    notifyDone = 1;
    return 1;
}

int RunCmdHndlr::handleEvent() {
    int32_t v = reduceValue();
    W32Thread* t = eventThread();
    switch (v) {
        case STMT_FOUND:
        case RV_ALL_RUNNING:
            complete();
            break;
        case PROTECT_ERR:
            complete(ERR_STMT_BKPTS);
            break;
        case THREAD_EXIT:
            complete(ERR_CANCELLED);
            break;
        default:
            return 1;
    }
    // A found statement or a failed planting leaves the thread held at this event. After
    // RV_ALL_RUNNING the threads already run, so the event must not be finished with NO_CONTINUE.
    if ((v == STMT_FOUND || v == PROTECT_ERR) && t) {
        t->stopReasons = STEP_DONE;
        w32proc()->finishEvent(NO_CONTINUE);
    }
    return 1;
}

void RunCmdHndlr::cancel() {
    complete(ERR_CANCELLED);
}

InstrStepIntoHndlr::InstrStepIntoHndlr(W32Proc* p, W32Thread* t)
    : W32Cmd(HK_INSTR_STEP_INTO_CMD, p, EV_REDUCE), thread(t) {}

IThread* InstrStepIntoHndlr::getThread() {
    return thread;
}

int InstrStepIntoHndlr::start(DbkResult* r) {
    W32Proc* p = w32proc();
    if (thread->runState != STOPPED) {
        *r = DbkResult::error(ERR_STATE);
        return 3;
    }
    // On an active breakpoint the step has to go through the breakpoint's own step-over, with this
    // command as the owner of the resulting INSTR_STEP.
    AddrBreakHndlr* h = findAddrHndlr(p, thread->ctx.currAddr());
    if (h && !h->removed) {
        stepOverAddr(h, thread, this);
    } else {
        // Flag and owner are set before the request, because the request may resume the thread at
        // once.
        thread->ctx.setTraceFlag(1);
        thread->exc.stepOwner = this;
        p->runHndlr->request(ALL_RUNNING, this, nullptr);
    }
    return deferred(r);
}

int InstrStepIntoHndlr::handleEvent() {
    int32_t v = reduceValue();
    if (v == INSTR_STEP) {
        thread->stopReasons = STEP_DONE;
        thread->ctx.setTraceFlag(0);
        // The owner is cleared only if it is still this command, so another handler's trace keeps
        // its owner.
        if (thread->exc.stepOwner == this) thread->exc.stepOwner = nullptr;
        complete();
        w32proc()->finishEvent(NO_CONTINUE);
    } else if (v == THREAD_EXIT) {
        complete(ERR_CANCELLED);
    }
    // Values such as RV_ALL_RUNNING end up here without completing the command: its run request
    // goes, but it still waits for its single step.
    w32proc()->runHndlr->dropRequests(this);
    return 1;
}

StopHndlr::StopHndlr(W32Proc* p) : W32Cmd(HK_STOP, p, EV_REDUCE) {}

int StopHndlr::start(DbkResult* r) {
    W32Proc* p = w32proc();
    if (!p->active) {
        *r = DbkResult::error(ERR_NOT_ACTIVE);
        return 3;
    }
    if (pending(p, HK_STOP, this)) {
        *r = DbkResult::error(ERR_STATE);
        return 3;
    }
    // A stop request is queued in every case, so the command cannot finish inside start and the
    // answer of request is not needed.
    p->runHndlr->request(ANY_STOPPED, this, nullptr);
    return deferred(r);
}

// The value is not examined: the one request made here is ANY_STOPPED, and that takes whatever
// value is handed out.
int StopHndlr::handleEvent() {
    W32Thread* t = eventThread();
    complete();
    if (t) t->stopReasons = STEP_DONE;
    w32proc()->finishEvent(NO_CONTINUE);
    return 1;
}

void StopHndlr::cancel() {
    w32proc()->runHndlr->dropRequests(this);
}

TerminateHndlr::TerminateHndlr(W32Proc* p, int32_t re)
    : W32Cmd(HK_TERMINATE, p, EV_WIN32), restart(re) {}

int TerminateHndlr::start(DbkResult* r) {
    W32Proc* p = w32proc();
    if (uint32_t err = terminateRefusal(p->active, restart, p->path != nullptr,
                                        pending(p, HK_TERMINATE, this))) {
        *r = DbkResult::error(err);
        return 3;
    }
    bool nt = p->dbk->isNT != 0;
    p->terminating = 1;
    p->accounting.requested = 1;
    // On Windows 95 each stopped thread leaves through ExitThread; the process is terminated
    // once every thread is accounted for (after a continue).
    bool anyStopped = false, allSent = true;
    for (IThread* t : p->threads) {
        if (t->runState != STOPPED) continue;
        anyStopped = true;
        // Example for Windows 95: with two stopped threads both sent to ExitThread, allSent stays
        // true and TerminateProcess is not called below. If one of them cannot be sent, it is
        // called at once. On NT no thread is redirected and the call is always made.
        if (!nt && !p->sendToExitThread(static_cast<W32Thread*>(t))) allSent = false;
        t->resume();
    }
    if (nt || !anyStopped || !allSent) {
        if (!TerminateProcess(p->createInfo.hProcess, 99)) {
            ErrInfo e = ErrInfo::osError(ERR_OS, GetLastError());
            p->dbk->setLastError(e);
            *r = DbkResult::error(ERR_OS, true);
            return 3;
        }
    }
    return deferred(r);
}

// A plain terminate completes at the exit-process event. A restart takes two rounds: that event
// posts an advance event to this handler, and the advance event starts the program again.
int TerminateHndlr::handleEvent() {
    EventRecord& e = proc->dbk->currentEvThread->event();
    W32Proc* p = w32proc();
    if (e.kind == EV_ADVANCE) {
        if (e.advanceHndlr != this) return 0;
        // The old run is cleaned up: the program starts again under the same number.
        p->keepForRestart = 0;
        uint32_t err = p->restartProgram();
        complete();
        if (err) {
            // Assigning the error replaces the whole result, so the ticket is carried across;
            // without it the caller could not match the completion to its command.
            uint32_t ticket = result.ticket;
            result = ErrInfo::osError(ERR_OS, err);
            result.ticket = ticket;
        }
        return 1;
    }
    if (e.kind != EV_WIN32 || e.win32.dwDebugEventCode != EXIT_PROCESS_DEBUG_EVENT) return 0;
    if (!restart) {
        complete();
        return 1;
    }
    // The process is kept; the start waits until this event is over and the process cleaned up.
    auto* copy = new EventRecord;
    copy->dbk = p->dbk;
    postAdvance(*copy, this, 0, p, nullptr);
    // Once posted, the record belongs to the receiver of the message; it is deleted here only when
    // the post fails.
    if (!PostMessageA(p->dbk->window(), DBK_EV_ADVANCE, reinterpret_cast<WPARAM>(copy),
                      reinterpret_cast<LPARAM>(p->evThread))) {
        delete copy;
        complete(ERR_OS);
        return 1;
    }
    p->keepForRestart = 1;
    // The exit event has been used up; from here the handler waits for its advance event alone.
    mask = EV_ADVANCE;
    return 1;
}

}  // namespace dbk
