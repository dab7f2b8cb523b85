// The continue-request queue between the IDE's thread and the event thread.
#include "ContinueParms.h"

#include "IDbk.h"
#include "IProc.h"
#include "IThread.h"
#include "W32EvThread.h"

namespace dbk {

// Defined in ApiThreadBlocked.cpp and declared here by hand, so the two signatures must be kept
// the same.
HANDLE makeKernelEvent(const char* name, BOOL manualReset);

ContinueParms::ContinueParms(IDbk* dbk)
    : dbk_(dbk), applied_(makeKernelEvent("parmsApplied", FALSE)) {
    InitializeCriticalSection(&cs_);
}

ContinueParms::~ContinueParms() {
    DeleteCriticalSection(&cs_);
    CloseHandle(applied_);
}

bool ContinueParms::queue(int32_t mode, IProc* proc, IThread* thread) {
    EnterCriticalSection(&cs_);
    bool ok = count_ < kMax;
    if (ok) {
        // The queue is a ring: with head_ 8 and count_ 3, the new request goes to slot 11 % 10 =
        // 1.
        q_[(head_ + count_) % kMax] = {mode, proc, thread};
        ++count_;
        fresh_ = true;
        // Clears a signal left by an earlier apply(), which would otherwise end a wait for this
        // request too early.
        ResetEvent(applied_);
    }
    LeaveCriticalSection(&cs_);
    // The event thread may be waiting for exactly this request.
    if (ok && dbk_->ev32) dbk_->ev32->notifyRequest();
    return ok;
}

// There is one pending slot, shared with queuePendingContinue(): a second call before apply()
// overwrites the first.
void ContinueParms::queueIgnoredChild(W32EvThread* t, uint32_t pid, uint32_t tid) {
    EnterCriticalSection(&cs_);
    t->ignorePid(pid);
    pending_ = 1;
    pendingPid_ = pid;
    pendingTid_ = tid;
    LeaveCriticalSection(&cs_);
    t->notifyRequest();
}

void ContinueParms::queuePendingContinue(uint32_t pid, uint32_t tid) {
    EnterCriticalSection(&cs_);
    pending_ = 1;
    pendingPid_ = pid;
    pendingTid_ = tid;
    LeaveCriticalSection(&cs_);
    if (dbk_->ev32) dbk_->ev32->notifyRequest();
}

bool ContinueParms::queued() {
    EnterCriticalSection(&cs_);
    bool q = fresh_ || pending_;
    LeaveCriticalSection(&cs_);
    return q;
}

int ContinueParms::apply() {
    int continued = 0;
    EnterCriticalSection(&cs_);
    fresh_ = false;
    // A pending event is continued alone; queued requests stay for a later call, and applied_ is
    // not signalled.
    if (pending_) {
        ContinueDebugEvent(pendingPid_, pendingTid_, DBG_CONTINUE);
        pending_ = 0;
        ++continued;
    } else if (count_ > 0) {
        // Counted afresh, because stop requests kept by an earlier call pass through the loop
        // again.
        stopReports_ = 0;
        // The count is fixed beforehand since kept requests go back to the tail; looping until the
        // queue is empty would never end. With CONTINUE and NO_CONTINUE queued, two rounds leave
        // one request.
        int n = count_;
        for (int i = 0; i < n; ++i) {
            Request r = q_[head_];
            head_ = (head_ + 1) % kMax;
            --count_;
            if (r.mode == NO_CONTINUE) {
                q_[(head_ + count_) % kMax] = r;  // kept for the stop report
                ++count_;
                if (r.thread) ++stopReports_;
            } else if (r.proc) {
                r.proc->continueEvent(r.mode);
                if (r.mode == CONTINUE || r.mode == EXCPT_CONTINUE) ++continued;
            }
        }
        SetEvent(applied_);
    }
    LeaveCriticalSection(&cs_);
    return continued;
}

// Takes requests from the head until the counted reports are used up. Threads beyond max are
// removed but not handed out; room for kMax threads is enough for all.
int ContinueParms::takeStopReports(IThread** out, int max) {
    EnterCriticalSection(&cs_);
    int n = 0;
    while (stopReports_ > 0 && count_ > 0) {
        Request r = q_[head_];
        head_ = (head_ + 1) % kMax;
        --count_;
        if (r.mode != NO_CONTINUE || !r.thread) continue;
        --stopReports_;
        if (n < max) out[n++] = r.thread;
    }
    stopReports_ = 0;
    LeaveCriticalSection(&cs_);
    return n;
}

// Adds the pending event, 0 or 1, to the queue's length, including stop requests not yet taken.
int ContinueParms::pendingRequests() {
    EnterCriticalSection(&cs_);
    int n = count_ + pending_;
    LeaveCriticalSection(&cs_);
    return n;
}

}  // namespace dbk
