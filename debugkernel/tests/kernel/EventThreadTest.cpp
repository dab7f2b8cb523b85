// The event thread: hand-over of a start, the handler protocol of doEvent, stopping the thread.
#include <gtest/gtest.h>

#include "DbgEvThread.h"
#include "KernelFixtures.h"
#include "W32EvThread.h"

using namespace dbk;
using namespace dbktest;

namespace {

// A handler that finishes each event with a fixed continue request.
class Finisher : public EvHndlr {
  public:
    Finisher(IProc* p, int32_t mode, IThread* t, int answer)
        : EvHndlr(HK_DEFAULT, p, false), mode(mode), thread(t), answer(answer) {
        // The mask lets in the three event kinds these tests use. A test that wants a handler
        // passed over narrows the mask after construction, as wrongMask does with EV_ADVANCE.
        mask = EV_WIN32 | EV_REDUCE | EV_ADVANCE;
    }
    // The request is queued from inside the handler, so doEvent finds it once the handler has
    // answered. The answer itself is fixed at construction: 0 passes the event on, 1 consumes it.
    int handleEvent() override {
        ++calls;
        // The thread goes along just with NO_CONTINUE, because that request ends in a stop being
        // reported for a particular thread. Other modes concern the process and carry a null
        // thread.
        if (finish) proc->dbk->contParms.queue(mode, proc, mode == NO_CONTINUE ? thread : nullptr);
        if (complete) state = COMPLETED;
        return answer;
    }
    void cancel() override {}
    // The deferred answer is made from this handler's own result member, so a test can later match
    // the kernel's errInfo against the ticket in result.
    int start(DbkResult* r) override {
        *r = makeDeferred(proc->dbk, result);
        return 1;
    }
    int32_t mode;
    IThread* thread;
    int answer;
    // With finish false the handler counts its calls but queues no request, so it can watch an
    // event without deciding how the debuggee goes on.
    bool finish = true;
    // Set by a test to end the handler during its next call. The state then reads COMPLETED by the
    // time doEvent gets the answer, and the test expects the handler to leave the list.
    bool complete = false;
    int calls = 0;
};

// Member order matters: p's initializer takes both the address of k and a process number from it,
// so k has to be built first. The process is handed to k by appendProcess and is not deleted here.
struct Kernel {
    IDbk k{nullptr, GetModuleHandleA(nullptr)};
    TestProc* p = new TestProc(&k, k.nextProcNo(), 4321);
    Kernel() { k.appendProcess(p); }
    // Starts the event thread through a hand-over and makes it the current one.
    W32EvThread* startThread() {
        W32EvThread* t = k.evThread();
        t->handOver(p);
        // The tests call doEvent on their own thread, so the current event thread is set by hand.
        // Poster reads its event through this pointer.
        k.currentEvThread = t;
        return t;
    }
};

TEST(EventThread, HandOverRunsTheStartOnTheEventThread) {
    Kernel s;
    W32EvThread* t = s.startThread();
    // The id is read without any wait, so the test also relies on handOver not returning before
    // TestProc::startOnEventThread has stored it.
    EXPECT_EQ(s.p->startedOn, t->threadId());
    EXPECT_NE(s.p->startedOn, GetCurrentThreadId());
    EXPECT_EQ(s.p->evThread, static_cast<DbgEvThread*>(t));
}

TEST(EventThread, DeletingTheKernelEndsTheThreadPromptly) {
    auto* s = new Kernel;
    W32EvThread* t = s->startThread();
    HANDLE h;
    // A second handle keeps the thread object alive after the kernel is deleted, so its end and
    // its exit code can still be read.
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), t->threadHandle(), GetCurrentProcess(), &h, 0,
                                FALSE, DUPLICATE_SAME_ACCESS));
    DWORD t0 = GetTickCount();
    delete s;
    DWORD spent = GetTickCount() - t0;
    // A wait of 0 ms does not give the thread extra time: it must have ended before the delete
    // returned.
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(h, &code);
    EXPECT_EQ(code, 0u);  // ended by itself, not terminated
    EXPECT_LT(spent, 450u);
    CloseHandle(h);
}

TEST(EventThread, AThreadThatNeverRanEndsToo) {
    IDbk k{nullptr, GetModuleHandleA(nullptr)};
    W32EvThread* t = k.evThread();
    HANDLE h;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), t->threadHandle(), GetCurrentProcess(), &h, 0,
                                FALSE, DUPLICATE_SAME_ACCESS));
    delete k.ev32;
    // Cleared so that the later destruction of k does not reach the thread object that was just
    // deleted.
    k.ev32 = nullptr;
    // The start value 1 shows that the 0 below was really written. A thread still running would
    // give STILL_ACTIVE (259), so the check also proves that it has ended.
    DWORD code = 1;
    GetExitCodeThread(h, &code);
    EXPECT_EQ(code, 0u);
    CloseHandle(h);
}

TEST(EventThread, ContinueRequestsAreAppliedAndStopsReported) {
    Kernel s;
    W32EvThread* t = s.startThread();
    auto* th = new TestThread(&s.k, s.p, 9);
    s.p->addThread(th);
    struct Sink : DbkThreadClntOps {
        std::vector<int32_t> ev;
        void threadEvent(int32_t kind) override { ev.push_back(kind); }
        int32_t stopOnException() override { return 0; }
    } sink;
    th->sink = &sink;

    Finisher run(s.p, CONTINUE, th, 1);
    EXPECT_TRUE(addHndlr(s.p->handlers, &run).isDeferred());
    EXPECT_EQ(run.state, ACTIVE);
    t->event().kind = EV_WIN32;
    // Reset so the two rounds can be told apart: the continued event leaves it 0, the reported
    // stop sets it to 1.
    s.k.eventHandled = 0;
    doEvent(s.p->handlers, false);
    EXPECT_EQ(run.calls, 1);
    EXPECT_EQ(s.p->continued, std::vector<int32_t>{CONTINUE});
    EXPECT_EQ(s.k.eventHandled, 0);

    // The same handler now asks for a stop, and its request names th. That is how the notice
    // reaches the sink of th, while the list of continued modes stays at one entry.
    run.mode = NO_CONTINUE;
    doEvent(s.p->handlers, false);
    EXPECT_EQ(s.p->continued.size(), 1u);  // a stop is not continued
    EXPECT_EQ(sink.ev, std::vector<int32_t>{TE_STOP_REPORTED});
    EXPECT_EQ(th->stopReported, 1);
    EXPECT_EQ(s.k.eventHandled, 1);
    EXPECT_EQ(s.k.contParms.pendingRequests(), 0);

    // The handler lives on the stack and has to leave the list before this function returns.
    delHndlr(s.p->handlers, &run, false);
}

TEST(EventThread, HandlersAreOfferedTheEventInOrderUntilOneConsumesIt) {
    Kernel s;
    W32EvThread* t = s.startThread();
    // Each handler stands for one case: notMine answers 0 and passes the event on, wrongMask is
    // skipped for its mask, consumer answers 1 and ends the round, so after is not reached. One of
    // the four completes, which leaves three in the list.
    Finisher notMine(s.p, CONTINUE, nullptr, 0);
    notMine.finish = false;
    Finisher wrongMask(s.p, CONTINUE, nullptr, 1);
    wrongMask.mask = EV_ADVANCE;
    Finisher consumer(s.p, CONTINUE, nullptr, 1);
    consumer.complete = true;
    consumer.notifyDone = 1;
    Finisher after(s.p, CONTINUE, nullptr, 1);
    for (Finisher* h : {&notMine, &wrongMask, &consumer, &after}) addHndlr(s.p->handlers, h);
    t->event().kind = EV_WIN32;
    doEvent(s.p->handlers, false);
    EXPECT_EQ(notMine.calls, 1);
    EXPECT_EQ(wrongMask.calls, 0);
    EXPECT_EQ(consumer.calls, 1);
    EXPECT_EQ(after.calls, 0);
    // The completed handler was removed and its result became the kernel's last result.
    EXPECT_EQ(s.p->handlers.list.count(), 3);
    EXPECT_EQ(s.k.errInfo.ticket, consumer.result.ticket);
    // The consumer is left out because doEvent has already removed it.
    for (Finisher* h : {&notMine, &wrongMask, &after}) delHndlr(s.p->handlers, h, false);
}

TEST(EventThread, ReduceEntriesRunAfterAnAnswerOfTwo) {
    Kernel s;
    W32EvThread* t = s.startThread();
    struct Poster : Finisher {
        using Finisher::Finisher;
        Finisher* target = nullptr;
        // Counts the call and queues the continue through the base class, then posts a reduce
        // entry for target. The literal 2 replaces the base answer and makes doEvent go on to the
        // posted entries.
        int handleEvent() override {
            Finisher::handleEvent();
            postReduce(proc->dbk->currentEvThread->event(), this, target, AT_BKPT, proc, nullptr);
            return 2;
        }
    };
    // This handler is not added to the list, so its single call can come just from the entry that
    // Poster posts.
    Finisher target(s.p, CONTINUE, nullptr, 0);
    target.finish = false;
    target.mask = EV_REDUCE;
    Poster poster(s.p, CONTINUE, nullptr, 2);
    poster.target = &target;
    Finisher later(s.p, CONTINUE, nullptr, 0);
    later.finish = false;
    // The event starts as EV_WIN32, which this mask does not admit. A call therefore shows that
    // the kind was changed before the rest of the list was offered the event.
    later.mask = EV_REDUCE;
    addHndlr(s.p->handlers, &poster);
    addHndlr(s.p->handlers, &later);
    t->event().kind = EV_WIN32;
    doEvent(s.p->handlers, false);
    EXPECT_EQ(target.calls, 1);
    EXPECT_EQ(t->event().reduceCount, 0);
    EXPECT_EQ(later.calls, 1);  // later handlers see a REDUCE event with an empty list
    EXPECT_EQ(t->event().kind, uint32_t(EV_REDUCE));
    delHndlr(s.p->handlers, &poster, false);
    delHndlr(s.p->handlers, &later, false);
}

TEST(EventThread, AnEndedProcessIsRemovedAfterItsEvent) {
    Kernel s;
    W32EvThread* t = s.startThread();
    Finisher h(s.p, CONTINUE, nullptr, 1);
    // The handler is a local object, so removing it from the list must not delete it.
    h.deleteOnRemoval = 0;
    addHndlr(s.p->handlers, &h);
    s.p->ended = 1;
    s.p->active = 0;
    t->event().kind = EV_WIN32;
    s.p->handlers.list.remove(&h);  // the handler outlives the process in this test
    s.p->handlers.list.append(&h);
    // The reference is taken before the call because the process goes away during it. Afterwards
    // the test looks at the kernel's process list and no longer at s.p.
    EvHndlrs& set = s.p->handlers;
    doEvent(set, false);
    EXPECT_TRUE(s.k.procs.empty());
}

TEST(EventThread, PollWithoutDebuggeeFindsNothing) {
    Kernel s;
    W32EvThread* t = s.k.evThread();
    EXPECT_EQ(t->poll(0), 0);
}

}  // namespace
