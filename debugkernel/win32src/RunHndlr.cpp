// The run coordinator: run requests, stepping threads off breakpoints, resuming and stopping.
#include "RunHndlr.h"

#include "AddrBreakHndlr.h"
#include "DataBkPtHndlr.h"
#include "DbgEvThread.h"
#include "IDbk.h"
#include "W32Proc.h"
#include "W32Thread.h"

namespace dbk {

namespace {

// Decides when the threads of the process may run and tells the waiting commands how the run
// ended. A command calls request; threads standing on a reported breakpoint are stepped off it one
// at a time while the other stopped threads stay suspended, and then all are resumed. Events
// return to handleEvent as reduce values, and handOut posts the outcome to each queued request
// that accepts it. The request list also decides how long statement breakpoints and page guards
// stay in place, so each removal from it is followed by a look at whether they are still needed,
// except when a thread exits.
BOOL CALLBACK postNull(HWND w, LPARAM) {
    PostMessageA(w, WM_NULL, 0, 0);
    return TRUE;
}

// EVENT_REPORTED alone does not count as suspended, so resumeStopped still suspends such a thread.
bool isSuspended(int32_t s) {
    return s == SUSPENDED || s == EVREPORTED_AND_SUSPENDED || s == EVENTSYMPATHY_AND_SUSPENDED;
}

}  // namespace

RunHndlr::RunHndlr(W32Proc* p) : EvHndlr(HK_RUN, p, false) {
    mask = EV_REDUCE;
}

W32Proc* RunHndlr::w32proc() const {
    return static_cast<W32Proc*>(proc);
}

int RunHndlr::start(DbkResult* result) {
    *result = DbkResult::deferred(0);
    return 1;
}

// A stop is queued without trying resumeStopped. Other kinds try it first: an answer of 1 means
// there is nothing to wait for, so ok is returned and nothing is queued; 0 queues the request and
// defers it.
DbkResult RunHndlr::request(int32_t kind, EvHndlr* requester, W32Thread* thread) {
    if (kind == ANY_AT1ST_SOURCE || kind == ONE_AT1ST_SOURCE || kind == ANY_STOPPED)
        setupPending = 1;
    DbkResult r = DbkResult::ok();
    if (kind == ANY_STOPPED || resumeStopped() == 0) {
        requests.push_back({requester, kind, thread});
        r = makeDeferred(proc->dbk, requester->result);
    }
    // The stop is queued by now, so the event that ends the run will find it.
    if (kind == ANY_STOPPED) resumeForStop();
    return r;
}

int RunHndlr::resumeStopped() {
    W32Proc* p = w32proc();
    W32Thread* chosen = nullptr;
    AddrBreakHndlr* chosenAt = nullptr;
    bool anyStopped = false;
    for (IThread* it : p->threads) {
        auto* t = static_cast<W32Thread*>(it);
        if (t->runState != STOPPED) continue;
        anyStopped = true;
        // Done for each stopped thread, even after one is chosen, so that the chosen one steps
        // alone.
        if (!isSuspended(t->suspendSetting)) t->suspend();
        if (chosen) continue;
        uint32_t at = t->ctx.currAddr();
        if (at == p->loaderBpAddress) continue;
        AddrBreakHndlr* h = findAddrHndlr(p, at);
        // Only a breakpoint the thread has already reported, or one created at the current event
        // count, is stepped over. Example: at 0x401000 with lastStoppedAt 0x401000 the thread is
        // stepped off; if it last stopped at 0x400ff0 and the breakpoint is older, it is resumed
        // and runs into the breakpoint.
        if (h && !h->removed &&
            (t->exc.lastStoppedAt == at || h->createdAt == int32_t(gEventCounter))) {
            chosen = t;
            chosenAt = h;
        }
    }
    if (chosen) {
        // A repeated call while this thread is still stepping must not start the step twice.
        if (stepping != chosen) {
            stepping = chosen;
            stepOverAddr(chosenAt, chosen, this);
        }
        return 0;
    }
    if (!anyStopped) return 1;
    // A run to the first source guards the code pages of the modules with symbols; a fault in
    // one of them plants that page's statements.
    if (setupPending) {
        if (!stmtPlanted) {
            p->setStmtBkPts(1, 0);
            stmtPlanted = 1;
        }
        setupPending = 0;
    }
    for (IThread* it : p->threads)
        if (it->runState == STOPPED) it->resume();
    // With statements planted the answer is 0 although the threads were resumed: the request then
    // waits for a later event.
    return stmtPlanted ? 0 : 1;
}

void RunHndlr::resumeForStop() {
    W32Proc* p = w32proc();
    // Running threads are suspended first, because their contexts are loaded, changed and stored
    // below.
    for (IThread* it : p->threads)
        if (it->runState == RUNNABLE && !isSuspended(it->suspendSetting)) it->suspend();
    setupPending = 0;
    for (IThread* it : p->threads) {
        auto* t = static_cast<W32Thread*>(it);
        if (!isSuspended(t->suspendSetting)) continue;
        // With no code page guarded, the thread's next instruction ends the run: it is traced
        // once, and its single step comes back here.
        if (!pagesGuarded && !t->exc.stepOwner) {
            t->ctx.load();
            t->ctx.setTraceFlag(1);
            t->ctx.store();
            t->exc.stepOwner = this;
        }
        // A thread blocked in its message loop executes nothing, so the trace would not fire;
        // WM_NULL wakes it and has no other effect.
        if (p->kind == PK_WIN32_GUI || p->kind == PK_WIN32_CONSOLE)
            EnumThreadWindows(t->osTid, &postNull, 0);
        t->resume();
    }
}

// Undoes the traces set by resumeForStop. Threads traced for another handler keep their flag and
// owner.
void RunHndlr::stopTracing() {
    for (IThread* it : w32proc()->threads) {
        auto* t = static_cast<W32Thread*>(it);
        if (t->exc.stepOwner != this) continue;
        t->exc.stepOwner = nullptr;
        if (t->runState == STOPPED) {
            t->ctx.setTraceFlag(0);
        } else {
            t->ctx.load();
            t->ctx.setTraceFlag(0);
            t->ctx.store();
        }
    }
}

void RunHndlr::dropRequests(EvHndlr* requester) {
    for (size_t i = 0; i < requests.size();)
        if (requests[i].requester == requester)
            requests.erase(requests.begin() + long(i));
        else
            ++i;
    removeUnneeded();
}

void RunHndlr::removeUnneeded() {
    if (!stmtPlanted && !pagesGuarded) return;
    for (const RunRequest& r : requests)
        if (r.kind == ANY_AT1ST_SOURCE || r.kind == ONE_AT1ST_SOURCE || r.kind == ANY_STOPPED)
            return;
    stmtPlanted = 0;
    pagesGuarded = 0;
    w32proc()->setStmtBkPts(0, 0);
}

// Uses up faultAddress, so a caller that needs it later must save it first.
int32_t RunHndlr::protectFault(W32Thread* t) {
    W32Proc* p = w32proc();
    uint32_t f = faultAddress;
    faultAddress = 0;
    // The instruction faulted before it completed, so a step another handler waits for is still
    // due and its trace flag is set again.
    if (t && t->exc.stepOwner && t->exc.stepOwner != this) t->ctx.setTraceFlag(1);
    uint32_t start = 0, word = 0;
    DbkSrcPos pos = p->findSourceLine(f, &start, &word);
    // The thread must be executing at the faulting address. A data read of 0x401000 by code at
    // 0x402000 also faults, but there the page is only planted and the thread goes on.
    if (pos.line > 0 && pos.file && start == f && t && t->ctx.currAddr() == f) return STMT_FOUND;
    if (!p->setStmtBkPts(1, f)) return PROTECT_ERR;
    return RV_NONE;
}

// Several requests can take the same value. For STMT_FOUND in thread A, an ANY_AT1ST_SOURCE
// request is served while a ONE_AT1ST_SOURCE request for thread B stays queued.
bool RunHndlr::handOut(int32_t b, W32Thread* t) {
    EventRecord& e = proc->dbk->currentEvThread->event();
    bool taken = false;
    for (size_t i = 0; i < requests.size();) {
        const RunRequest& r = requests[i];
        bool takes = false;
        switch (r.kind) {
            case ANY_STOPPED:
                takes = true;
                break;
            case ANY_AT1ST_SOURCE:
                takes = b == STMT_FOUND || b == PROTECT_ERR;
                break;
            case ONE_AT1ST_SOURCE:
                takes = (b == STMT_FOUND && r.thread == t) || b == PROTECT_ERR;
                break;
            case ALL_RUNNING:
                takes = b == RV_ALL_RUNNING;
                break;
        }
        if (!takes) {
            ++i;
            continue;
        }
        if (r.kind == ANY_STOPPED) stopTracing();
        // r refers into the vector, so it must be used before the erase.
        postReduce(e, this, r.requester, b, proc, t);
        requests.erase(requests.begin() + long(i));
        taken = true;
    }
    return taken;
}

int RunHndlr::handleEvent() {
    EventRecord& e = proc->dbk->currentEvThread->event();
    if (!e.reduceHead) return 1;
    int32_t a = e.reduceHead->value;
    auto* t = static_cast<W32Thread*>(e.thread);
    W32Proc* p = w32proc();
    if (a == THREAD_EXIT || a == THREAD_CREATE) {
        if (a == THREAD_EXIT) {
            for (size_t i = 0; i < requests.size();)
                if (requests[i].thread == t)
                    requests.erase(requests.begin() + long(i));
                else
                    ++i;
            if (stepping == t) stepping = nullptr;
        } else if (stepping && t && !isSuspended(t->suspendSetting)) {
            // A thread created during a step-over is held, so that it does not run beside the
            // stepping thread.
            t->suspend();
        }
        p->finishEvent(CONTINUE);
        return 1;
    }
    bool anyStopRequest = false;
    for (const RunRequest& r : requests)
        if (r.kind == ANY_STOPPED) anyStopRequest = true;
    int32_t b;
    uint32_t fault = 0;
    // A pending stop outranks the event's own value: whatever happened, the run ends here.
    if (anyStopRequest) {
        b = RV_ANY_STOPPED;
        if (t) t->stopReasons = STEP_DONE;
    } else if (a == PROTECT_FAULT) {
        fault = faultAddress;
        b = protectFault(t);
        if (b == RV_NONE) {
            // The page's statements are planted: the faulting instruction runs again.
            p->finishEvent(CONTINUE);
            return 1;
        }
    } else if (a == STMT_FOUND) {
        b = STMT_FOUND;
    } else if (a == INSTR_STEP) {
        if (t && t->exc.stepOwner == this) {
            // A stop's trace step that arrived after the stop was handed out.
            t->exc.stepOwner = nullptr;
            t->ctx.setTraceFlag(0);
            p->finishEvent(CONTINUE);
            return 1;
        }
        // A thread that stopped at a data watch has now run the faulting instruction.
        if (t && p->dataHndlr) p->dataHndlr->stepDoneAfterStop(t);
        if (t) t->suspend();
        // Cleared before resumeStopped, which compares against it. With threads A and B both on
        // breakpoints, A's step leads to B's step and a return of 1; B's step then yields
        // RV_ALL_RUNNING.
        stepping = nullptr;
        if (resumeStopped() != 1) return 1;
        b = RV_ALL_RUNNING;
    } else {
        return 1;
    }
    bool taken = handOut(b, t);
    if (!taken && a == PROTECT_FAULT && b == STMT_FOUND) {
        // Nobody waits for this statement: plant its page and go on.
        if (p->setStmtBkPts(1, fault)) {
            p->finishEvent(CONTINUE);
            return 1;
        }
        b = PROTECT_ERR;
        taken = handOut(b, t);
    }
    if (taken) removeUnneeded();
    if (!taken && b == RV_ALL_RUNNING) {
        // Nobody waits for the run: the threads already run on.
        return 1;
    }
    if (!taken) {
        // The event interested nobody, so the threads are let go again; requests that wait for all
        // threads running may be satisfied by that.
        if (resumeStopped() == 1) taken = handOut(RV_ALL_RUNNING, t);
        if (!taken) return 1;
    }
    return 2;
}

}  // namespace dbk
