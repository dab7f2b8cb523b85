// The hidden window's procedure: debug events, advances and adopted processes on the IDE's
// thread, and the reports of the window-message hooks.
#include <windows.h>

#include <cstring>

#include "DbgEvThread.h"
#include "DbkLock.h"
#include "IDbk.h"
#include "HookMsgRecord.h"
#include "IProc.h"
#include "LogEvMgr.h"
#include "RedirectedEvent.h"
#include "W32EvThread.h"
#include "W32ProcFactory.h"

namespace dbk {

namespace {

// A message that arrived while the window procedure was busy.
struct QueuedMsg : ListLink {
    QueuedMsg(HWND w, UINT m, WPARAM wp, LPARAM lp) : hwnd(w), msg(m), wParam(wp), lParam(lp) {}
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

bool gBusy = false;
TypedList<QueuedMsg> gQueued;

// The process an exception 0xE0010001 names by its first parameter, when that is one of the
// kernel's live process records; else null (the event is its own process's, as usual).
IProc* redirectedProc(IDbk* k, const EventRecord& e) {
    const DEBUG_EVENT& de = e.win32;
    if (de.dwDebugEventCode != EXCEPTION_DEBUG_EVENT) return nullptr;
    const EXCEPTION_RECORD& x = de.u.Exception.ExceptionRecord;
    const void* live[64];
    size_t n = 0;
    for (IProc* p : k->procs)
        if (!p->ended && n < 64) live[n++] = p;
    return static_cast<IProc*>(const_cast<void*>(
        redirectedRecord(true, x.ExceptionCode, x.NumberParameters,
                         uint64_t(x.ExceptionInformation[0]), live, n)));
}

void onWin32(IDbk* k, DbgEvThread* t) {
    gBusy = true;
    DbkLock lock(k, "Idbk::WndProc DBK_EV_WIN32");
    k->currentEvThread = t;
    k->apiBlocked.enabled = 1;
    EventRecord& e = t->event();
    uint32_t pid = e.pid;
    for (int n = 0;; ++n) {
        IProc* p = redirectedProc(k, e);
        if (!p) p = k->findProcByPid(pid);
        if (!p) {
            // No process of ours: continue the event so the event thread does not wait forever.
            k->contParms.queuePendingContinue(e.pid, e.tid);
            SetEvent(t->releaseEvent());
            break;
        }
        e.proc = p;
        // A redirected event is still continued under its own process id.
        p->pushEventThread(e.tid, e.pid);
        doEvent(p->handlers, n < 5);
        if (n >= 5) break;
        pid = k->apiBlocked.waitNext();
        if (!pid) break;
    }
}

void onAdvance(IDbk* k, DbgEvThread* t, EventRecord* copy) {
    gBusy = true;
    DbkLock lock(k, "Idbk::WndProc DBK_EV_ADVANCE");
    k->currentEvThread = t;
    EventRecord& e = t->event();
    IProc* p = copy->proc;
    postAdvance(e, copy->advanceHndlr, copy->advanceValue, copy->proc, copy->thread);
    delete copy;
    if (p) doEvent(p->handlers, false);
}

void onProcCreate(IDbk* k, DbgEvThread* t) {
    gBusy = true;
    DbkLock lock(k, "Idbk::WndProc DBK_EV_WIN32_PROC_CREATE");
    k->currentEvThread = t;
    EventRecord& e = t->event();
    IProc* p = k->opts.childFlag ? adoptW32Proc(k, k->nextProcNo(), e.pid, e.tid) : nullptr;
    if (p) {
        p->pushEventThread(e.tid);
        k->appendProcess(p);
        if (k->client()) p->sink = k->client()->newProcSink(p);
        e.proc = p;
        doEvent(p->handlers, false);
    } else {
        k->contParms.queueIgnoredChild(static_cast<W32EvThread*>(t), e.pid, e.tid);
        SetEvent(t->releaseEvent());
    }
}

LRESULT handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    IDbk* k = IDbk::instance();
    switch (msg) {
        case WM_COPYDATA: {
            auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
            DbkHookMsg rec;
            if (!k || !cds || !readHookMsg(cds->lpData, cds->cbData, rec)) return 0;
            // Messages to this window itself are the kernel's own traffic.
            if (reinterpret_cast<HWND>(uintptr_t(rec.hwnd)) == hwnd) return 0;
            DbkLock lock(k, "Idbk::WndProc WM_COPYDATA");
            IProc* p = k->findProcByPid(rec.pid);
            if (!p) return 0;
            if (auto* log = static_cast<LogEvMgr*>(p->eventLog))
                logHookMsg(*log, p->nextSeqNo(), rec);
            return 1;
        }
        case DBK_EV_WIN32:
            if (k) onWin32(k, reinterpret_cast<DbgEvThread*>(lParam));
            return 0;
        case DBK_EV_ADVANCE:
            if (k)
                onAdvance(k, reinterpret_cast<DbgEvThread*>(lParam),
                          reinterpret_cast<EventRecord*>(wParam));
            return 0;
        case DBK_EV_WIN32_PROC_CREATE:
            if (k) onProcCreate(k, reinterpret_cast<DbgEvThread*>(lParam));
            return 0;
        case DBK_MSG_QUIET:
            return 0;
        default:
            return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (gBusy && msg >= DBK_EV_WIN32 && msg <= DBK_MSG_LAST_QUEUED) {
        gQueued.append(new QueuedMsg(hwnd, msg, wParam, lParam));
        return 0;
    }
    // A message handled inside an outer one (an IDE callback that pumps messages) leaves the
    // outer handler's busy flag and its queued messages alone.
    bool wasBusy = gBusy;
    LRESULT r = handle(hwnd, msg, wParam, lParam);
    if (wasBusy) {
        gBusy = true;
        return r;
    }
    while (QueuedMsg* q = gQueued.first()) {
        gQueued.remove(q);
        HWND w = q->hwnd;
        UINT m = q->msg;
        WPARAM wp = q->wParam;
        LPARAM lp = q->lParam;
        delete q;
        handle(w, m, wp, lp);
    }
    gBusy = false;
    return r;
}

}  // namespace dbk
