// The handler protocol: registering, removing, and running the current event through them.
#include "EvHndlr.h"

#include <cstring>

#include "DbgEvThread.h"
#include "DbkClntOps.h"
#include "IDbk.h"
#include "IProc.h"
#include "IThread.h"

namespace dbk {

// Runs debug events through a process's handlers and manages the handlers' lifetime. addHndlr
// starts a handler and keeps it only if it asks to stay; doEvent offers it events until it marks
// itself COMPLETED, and delHndlr then reports its result and frees it if the set owns it. For
// events other than ADVANCE, doEvent also releases the event thread and waits until the continue
// request has been applied, so completed handlers are reported only after that.
EvHndlr::EvHndlr(int32_t k, IProc* p, bool del) : proc(p), deleteOnRemoval(del), kind(k) {}

const char* EvHndlr::maskText() {
    // One static buffer serves all calls, so the next call overwrites the text. All four names
    // together take 27 characters and the 0 byte.
    static char text[40];
    text[0] = 0;
    if (mask == 0) return "NONE ";
    if (mask & EV_WIN16) std::strcat(text, "WIN16 ");
    if (mask & EV_WIN32) std::strcat(text, "WIN32 ");
    if (mask & EV_REDUCE) std::strcat(text, "REDUCE ");
    if (mask & EV_ADVANCE) std::strcat(text, "ADVANCE ");
    return text;
}

EvHndlrs::~EvHndlrs() {
    while (EvHndlr* h = list.first()) {
        list.remove(h);
        if (h->deleteOnRemoval) delete h;
    }
}

// Unless start answers 1, a handler with deleteOnRemoval is already deleted on return, so the
// caller must not touch it and should use the returned result.
DbkResult addHndlr(EvHndlrs& set, EvHndlr* h) {
    DbkResult r = DbkResult::ok();
    int answer = h->start(&r);
    if (answer == 1) {
        h->state = ACTIVE;
        set.list.append(h);
    } else if (h->deleteOnRemoval) {
        // Finished at once, or refused: either way the kernel no longer needs it.
        delete h;
    }
    return r;
}

void delHndlr(EvHndlrs& set, EvHndlr* h, bool report) {
    // A handler not in the set is left alone, which keeps a second removal from reporting or
    // deleting it again.
    if (!set.list.remove(h)) return;
    if (report) {
        IDbk* k = set.proc->dbk;
        // Reporting comes before the delete because the client receives a pointer to the result
        // inside the handler.
        k->setLastError(h->result);
        if (h->notifyDone && k->client()) k->client()->commandDone(&h->result);
    }
    if (h->deleteOnRemoval) delete h;
}

DbkResult makeDeferred(IDbk* dbk, ErrInfo& info) {
    uint32_t ticket = dbk->nextTicket();
    info.status = ST_DEFERRED;
    info.errCode = 0;
    info.infoType = EI_NONE;
    info.ticket = ticket;
    return DbkResult::deferred(ticket);
}

namespace {

// Offers the event to one handler; answers true when offering must stop.
bool offer(EventRecord& e, EvHndlr* h, bool& sawCompleted) {
    // The mask must cover all bits of the event's kind, and a completed handler awaiting removal
    // gets no more events.
    if (h->state == COMPLETED || (e.kind & h->mask) != e.kind) return false;
    int a = h->handleEvent();
    if (h->state == COMPLETED) sawCompleted = true;
    if (a == 1) return true;
    if (a != 2) return false;
    bool stop = false;
    // The head is read afresh on each pass, so entries queued by a handler during this loop are
    // run too. An entry without a handler is just dropped.
    while (ReduceInstance* r = e.reduceHead) {
        int b = r->hndlr ? r->hndlr->handleEvent() : 0;
        if (r->hndlr && r->hndlr->state == COMPLETED) sawCompleted = true;
        if (b == 1) stop = true;
        e.reduceHead = r->next;
        if (!e.reduceHead) e.reduceTail = nullptr;
        --e.reduceCount;
        delete r;
    }
    return stop;
}

void removeCompleted(EvHndlrs& set) {
    for (EvHndlr* h : set.list)
        if (h->state == COMPLETED) delHndlr(set, h, true);
}

}  // namespace

void doEvent(EvHndlrs& set, bool releaseWithLock) {
    IProc* proc = set.proc;
    IDbk* k = proc->dbk;
    DbgEvThread* t = k->currentEvThread;
    EventRecord& e = t->event();
    bool advance = e.kind == EV_ADVANCE;
    bool sawCompleted = false;

    if (advance) {
        // An ADVANCE goes to its one handler only, and this path neither releases the event thread
        // nor waits.
        if (e.advanceHndlr) offer(e, e.advanceHndlr, sawCompleted);
        if (sawCompleted) removeCompleted(set);
        return;
    }

    if (proc->prepareEvent(e) != 0) {
        for (EvHndlr* h = set.list.first(); h;) {
            bool stop = offer(e, h, sawCompleted);
            if (stop) break;
            // The next handler is found from h after the offer, so h must still be in the list;
            // completed handlers are therefore removed later.
            h = static_cast<EvHndlr*>(set.list.after(h));
        }
    }

#ifndef NDEBUG
    // Every handled event must have been finished with a continue request, or the wait below
    // never ends.
    DbkAssert(k->contParms.pendingRequests() > 0, "event finished by a handler", __FILE__,
              __LINE__);
#endif
    if (releaseWithLock) k->apiBlocked.enter();
    SetEvent(t->releaseEvent());
    // Blocks without a time limit until the continue request is applied. The stop reports are
    // collected only after that.
    WaitForSingleObject(k->contParms.appliedEvent(), INFINITE);
    IThread* stopped[ContinueParms::kMax];
    int n = k->contParms.takeStopReports(stopped, ContinueParms::kMax);
    for (int i = 0; i < n; ++i) {
        IThread* th = stopped[i];
        if (th->sink) th->sink->threadEvent(TE_STOP_REPORTED);
        k->apiBlocked.enabled = 0;
        k->eventHandled = 1;
        th->stopReported = 1;
    }

    if (sawCompleted) removeCompleted(set);

    if (!proc->active && (proc->ended || proc->startError)) {
        proc->cleanUp();
        if (!proc->keepForRestart) k->removeProcess(proc);
    } else if (e.thread && e.thread->getThreadState() == THREAD_ENDED) {
        proc->removeThread(e.thread);
        // Cleared so that the record does not keep pointing at the removed thread.
        e.thread = nullptr;
    }
}

}  // namespace dbk
