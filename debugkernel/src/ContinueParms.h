// The continue requests the IDE's thread queues for the event thread, and "parmsApplied".
#pragma once
#include <windows.h>

#include <cstdint>

#include "DbkTypes.h"

namespace dbk {

class IDbk;
class IProc;
class IThread;
class W32EvThread;

class ContinueParms {
  public:
    static constexpr int kMax = 10;
    struct Request {
        int32_t mode;  // a ContinueMode
        IProc* proc;
        IThread* thread;
    };

    explicit ContinueParms(IDbk* dbk);
    ~ContinueParms();
    ContinueParms(const ContinueParms&) = delete;
    ContinueParms& operator=(const ContinueParms&) = delete;

    // Appends a request and resets "parmsApplied"; false when the queue is full.
    bool queue(int32_t mode, IProc* proc, IThread* thread);
    // Continues a child process's event without handling it, and ignores the process from then on.
    void queueIgnoredChild(W32EvThread* t, uint32_t pid, uint32_t tid);
    // Continues an event of no known process once the event thread runs again.
    void queuePendingContinue(uint32_t pid, uint32_t tid);
    // On the event thread; answers the number of debug events it continued.
    int apply();
    // Whether requests were queued since the last apply.
    bool queued();
    // On the IDE's thread after "parmsApplied": takes the threads of the counted stop reports.
    int takeStopReports(IThread** out, int max);
    int pendingRequests();
    HANDLE appliedEvent() const { return applied_; }

  private:
    IDbk* dbk_;
    CRITICAL_SECTION cs_;
    HANDLE applied_;  // auto-reset "parmsApplied"
    int stopReports_ = 0;
    int pending_ = 0;
    bool fresh_ = false;
    uint32_t pendingPid_ = 0, pendingTid_ = 0;
    Request q_[kMax];
    int head_ = 0, count_ = 0;
};

}  // namespace dbk
