// The "ev32" thread: starts and attaches processes, polls their debug events and hands each
// event to the IDE's thread, then applies the continue requests queued for it.
#include "W32EvThread.h"

#include "EventWait.h"
#include "IDbk.h"

namespace dbk {

W32EvThread::W32EvThread(IDbk* dbk) : DbgEvThread(dbk, "ev32") {}

W32EvThread::~W32EvThread() {
    stopThread();
}

void W32EvThread::ignorePid(uint32_t pid) {
    if (!ignore_.find(int32_t(pid))) ignore_.insertSorted(PidToIgnore{pid});
}

bool W32EvThread::isIgnored(uint32_t pid) {
    return ignore_.find(int32_t(pid)) != nullptr;
}

int W32EvThread::poll(DWORD ms) {
    DEBUG_EVENT& de = ev_.win32;
    if (!WaitForDebugEvent(&de, ms)) return 0;
    InterlockedIncrement(&gEventCounter);
    ev_.kind = EV_WIN32;
    ev_.pid = de.dwProcessId;
    ev_.tid = de.dwThreadId;
    if (!isIgnored(de.dwProcessId)) return 1;
    DWORD how = DBG_CONTINUE;
    if (de.dwDebugEventCode == EXCEPTION_DEBUG_EVENT &&
        de.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT &&
        de.u.Exception.dwFirstChance)
        how = DBG_EXCEPTION_NOT_HANDLED;
    if (de.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT) {
        // An ignored child was counted as live when it arrived.
        ignore_.removeByKey(int32_t(de.dwProcessId));
        if (liveDebuggees_ > 0) --liveDebuggees_;
    }
    ContinueDebugEvent(de.dwProcessId, de.dwThreadId, how);
    ev_.kind = 0;
    return 0;
}

DWORD W32EvThread::run() {
    bool waiting = false, ownStart = false;
    IDbk* k = dbk_;
    while (InterlockedExchange(&run_, 1) != 0) {
        takeHandOver(ownStart);
        held_ -= k->contParms.apply();
        if (held_ < 0) held_ = 0;
        if (waiting) {
            // Wait for the IDE's thread to release the event; a hand-over or a stop wakes the
            // thread too, so a start never waits for an event the IDE has not handled yet.
            HANDLE both[2] = {release_, wake_};
            DWORD w = WaitForMultipleObjects(2, both, FALSE, INFINITE);
            if (w == WAIT_OBJECT_0) waiting = false;
            continue;
        }
        bool blocked = k->apiBlocked.takeBlocked();
        EventWait how = EventWait::plan(liveDebuggees_, held_, k->contParms.queued(), blocked);
        if (!how.debugEvents) {
            // No debug event can arrive before a request continues one: wait for the request
            // (or a hand-over or a stop) instead of timing out in WaitForDebugEvent.
            if (blocked) k->apiBlocked.answer(0);
            if (how.ms) {
                HANDLE any[2] = {requests_, wake_};
                WaitForMultipleObjects(2, any, FALSE, how.ms);
            }
            continue;
        }
        if (!poll(how.ms)) {
            ++misses_;
            if (blocked) k->apiBlocked.answer(0);
            continue;
        }
        ++held_;
        held_ -= k->contParms.apply();
        if (held_ < 0) held_ = 0;
        ++eventsTaken_;
        misses_ = 0;
        waiting = true;
        ResetEvent(release_);
        postEvent(blocked, ownStart);
    }
    if (ev_.kind == EV_WIN32) ContinueDebugEvent(ev_.pid, ev_.tid, DBG_CONTINUE);
    return 0;
}

void W32EvThread::postEvent(bool blocked, bool& ownStart) {
    IDbk* k = dbk_;
    const DEBUG_EVENT& de = ev_.win32;
    if (de.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT) --liveDebuggees_;
    UINT msg = DBK_EV_WIN32;
    if (de.dwDebugEventCode == CREATE_PROCESS_DEBUG_EVENT) {
        if (!ownStart) {
            // A process the kernel did not start itself, such as a child of a debuggee.
            msg = DBK_EV_WIN32_PROC_CREATE;
            ++liveDebuggees_;
            if (blocked) {
                k->apiBlocked.answer(0);
                blocked = false;
            }
        }
        ownStart = false;
    }
    if (blocked)
        k->apiBlocked.answer(ev_.pid);
    else
        PostMessageA(k->window(), msg, 0,
                     reinterpret_cast<LPARAM>(static_cast<DbgEvThread*>(this)));
}

}  // namespace dbk
