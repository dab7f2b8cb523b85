// Base of the kernel's event threads: the thread, its release event and the hand-over slot.
#pragma once
#include <windows.h>

#include <cstdint>

#include "EventRecord.h"

namespace dbk {

class IDbk;
class IProc;

class DbgEvThread {
  public:
    DbgEvThread(IDbk* dbk, const char* name);
    virtual ~DbgEvThread();
    DbgEvThread(const DbgEvThread&) = delete;
    DbgEvThread& operator=(const DbgEvThread&) = delete;

    // On the IDE's thread: has the event thread start or attach the process, and waits until it
    // did (the process sets its start-done event).
    void handOver(IProc* proc);

    EventRecord& event() { return ev_; }
    HANDLE releaseEvent() const { return release_; }
    DWORD threadId() const { return tid_; }
    HANDLE threadHandle() const { return thread_; }
    IDbk* dbk() const { return dbk_; }
    // On any thread: a continue request was queued; wakes the thread when it waits for one.
    void notifyRequest() { SetEvent(requests_); }
    bool started() const { return started_ != 0; }
    int32_t eventsTaken() const { return eventsTaken_; }

  protected:
    virtual DWORD run() = 0;
    // Stops the thread: it ends within one poll period, or is terminated after 500 ms. The
    // derived class calls it first in its destructor, while run() is still its own.
    void stopThread();
    // Takes a process out of the hand-over slot and starts it; answers true when one was there.
    bool takeHandOver(bool& ownStart);
    void wait(DWORD ms) { WaitForSingleObject(wake_, ms); }

    int32_t sourceKind_ = 2;
    volatile LONG started_ = 0;
    const char* name_;
    volatile LONG run_ = 1;
    HANDLE thread_ = nullptr;
    DWORD tid_ = 0;
    HANDLE release_;
    IProc* volatile handOverSlot_ = nullptr;
    EventRecord ev_;
    IDbk* dbk_;
    int32_t eventsTaken_ = 0;
    int32_t liveDebuggees_ = 0;
    // Wakes the thread from its idle sleep or its wait for a release (hand-over or stop).
    HANDLE wake_;
    volatile LONG resumed_ = 0;
    // Set when a continue request is queued (auto-reset).
    HANDLE requests_;

  private:
    static DWORD WINAPI threadProc(void* self);
};

}  // namespace dbk
