// Event thread base: creation, hand-over of processes, and stopping the thread.
#include "DbgEvThread.h"

#include "IDbk.h"
#include "IProc.h"

namespace dbk {

// Runs a kernel event thread and passes processes to it through a one-entry slot. The caller fills
// the slot in handOver and blocks until the process signals its start, while the thread empties
// the slot in takeHandOver. The thread is created suspended, and whichever of handOver and
// stopThread comes first resumes it. The two posting functions fill an event record and raise the
// shared counter.
volatile LONG gEventCounter = 0;

void EventRecord::dropReduceEntries() {
    while (ReduceInstance* r = reduceHead) {
        reduceHead = r->next;
        delete r;
    }
    reduceTail = nullptr;
    reduceCount = 0;
}

void postReduce(EventRecord& e, void* requester, EvHndlr* h, int32_t value, IProc* p, IThread* t) {
    // Only the first entry of a reduce event clears the old list and counts: three posts in a row
    // after an advance raise gEventCounter by 1 and leave reduceCount at 3.
    if (e.kind != EV_REDUCE) {
        e.kind = EV_REDUCE;
        e.thread = t;
        e.proc = p;
        e.dropReduceEntries();
        InterlockedIncrement(&gEventCounter);
    }
    auto* r = new ReduceInstance{requester, h, value, nullptr};
    if (e.reduceTail)
        e.reduceTail->next = r;
    else
        e.reduceHead = r;
    e.reduceTail = r;
    ++e.reduceCount;
}

void postAdvance(EventRecord& e, EvHndlr* h, int32_t value, IProc* p, IThread* t) {
    e.kind = EV_ADVANCE;
    e.advanceHndlr = h;
    e.advanceValue = value;
    e.proc = p;
    e.thread = t;
    InterlockedIncrement(&gEventCounter);
}

DbgEvThread::DbgEvThread(IDbk* dbk, const char* name)
    : name_(name),
      release_(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
      dbk_(dbk),
      wake_(CreateEventA(nullptr, FALSE, FALSE, nullptr)),
      requests_(CreateEventA(nullptr, FALSE, FALSE, nullptr)) {
    ev_.dbk = dbk;
    // Suspended, because threadProc calls the virtual run(), which the derived class has not yet
    // set up during this constructor.
    thread_ = CreateThread(nullptr, 0, &threadProc, this, CREATE_SUSPENDED, &tid_);
}

DWORD WINAPI DbgEvThread::threadProc(void* self) {
    auto* t = static_cast<DbgEvThread*>(self);
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST);
    InterlockedExchange(&t->started_, 1);
    return t->run();
}

DbgEvThread::~DbgEvThread() {
    stopThread();
    ev_.dropReduceEntries();
    CloseHandle(release_);
    CloseHandle(wake_);
    CloseHandle(requests_);
}

void DbgEvThread::stopThread() {
    if (thread_) {
        InterlockedExchange(&run_, 0);
        // A thread that never ran is started so that it sees the cleared run flag and ends.
        if (InterlockedExchange(&resumed_, 1) == 0) ResumeThread(thread_);
        SetEvent(release_);
        SetEvent(wake_);
        if (WaitForSingleObject(thread_, 500) != WAIT_OBJECT_0) TerminateThread(thread_, 42);
        CloseHandle(thread_);
        thread_ = nullptr;
    }
}

void DbgEvThread::handOver(IProc* proc) {
    // Must precede the filling of the slot; a reset after it could erase the thread's signal and
    // leave the wait below hanging.
    ResetEvent(proc->startDone);
    IProc* prev = static_cast<IProc*>(
        InterlockedExchangePointer(reinterpret_cast<void* volatile*>(&handOverSlot_), proc));
    (void)prev;
    if (InterlockedExchange(&resumed_, 1) == 0) ResumeThread(thread_);
    SetEvent(wake_);
    WaitForSingleObject(proc->startDone, INFINITE);
}

bool DbgEvThread::takeHandOver(bool& ownStart) {
    auto* p = static_cast<IProc*>(
        InterlockedExchangePointer(reinterpret_cast<void* volatile*>(&handOverSlot_), nullptr));
    if (!p) return false;
    p->evThread = this;
    // ownStart is written only on a zero result, so the caller initialises it.
    if (p->startOnEventThread() == 0) {
        ++liveDebuggees_;
        ownStart = true;
    }
    return true;
}

}  // namespace dbk
