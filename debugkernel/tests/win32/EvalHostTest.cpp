// The evaluator host's request protocol between two std::threads: the IDE's side issues
// requests, an evaluator thread runs a scripted evaluator whose calls go through beginCall,
// allocScratch, writeRegs and runCall, and the test plays the debuggee that runs the call stub.
// The thread's registers, stop reasons and repeat words must come back after every call.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <thread>

#include "CallStub.h"
#include "DbkTypes.h"
#include "EvalHost.h"
#include "StdEvalSignals.h"
#include "StubEvaluator.h"

using namespace dbk;

namespace {

// Base of the fake scratch page. Blocks are handed out from its last byte, 0x00520FFF, downwards,
// while the call stub sits at its first byte.
constexpr uint32_t kPage = 0x00520000;
constexpr uint32_t kRtlUnwind = 0x7bc4a1f0;
constexpr uint32_t kLoaderBp = 0x7bc51234;
constexpr uint32_t kAdd = 0x00401500;  // the debuggee's add(a, b)
// Shared by every FakeHost in the process and incremented before use, so no two registrations get
// the same ticket and the first one is 1.
int gFcallTicket = 0;

// An evaluator whose texts are scripts: "add A B" calls add once, "add2 A B" twice, "begin"
// begins a call and ends it unrun; anything else is answered as it is.
class ScriptEvaluator : public StubEvaluator {
  public:
    explicit ScriptEvaluator(DbEval32ClntOps* h) : StubEvaluator(h) {}
    ~ScriptEvaluator() = default;

    // Returns 0 for an answer and 1 for a failure whose text is in buf; the tests see the latter
    // as ST_ERR. The words stored through r1, r2 and r3 come back as detail[1] to detail[3] of the
    // request's result.
    int32_t evaluate(const char* text, char* buf, int32_t cap, uint32_t* r1, EvalWord,
                     EvalFrame bcd, EvalWord, uint32_t* r2, uint32_t* r3) override {
        frame = bcd;
        unsigned a = 0, b = 0;
        int calls = 0;
        if (std::sscanf(text, "add %u %u", &a, &b) == 2) calls = 1;
        // This match must come second. "add2 1 1" also fits the pattern above, which reads the 2
        // as its first number and gives a = 2, b = 1, calls = 1; this line then overwrites all
        // three. "add 2 3" fails here at the digit and keeps its values.
        if (std::sscanf(text, "add2 %u %u", &a, &b) == 2) calls = 2;
        if (std::strcmp(text, "begin") == 0) {
            uint32_t ret = host()->beginCall();
            host()->endCall();
            std::snprintf(buf, size_t(cap), "begun %u", ret);
            return 1;
        }
        if (calls == 0) {
            std::snprintf(buf, size_t(cap), "%s", text);
            *r1 = 1, *r2 = 77, *r3 = 0x1234;
            return 0;
        }
        // The running sum is the first argument of each call, so "add2 1 1" calls add(1, 1) and
        // then add(2, 1), ending at 3.
        uint32_t sum = a;
        for (int i = 0; i < calls; ++i) {
            uint32_t ret = host()->beginCall();
            if (!ret) return fail(buf, cap, "no call");
            // The address returned is the block's last byte, not its first. Eight bytes from an
            // unused page give 0x00520FFF, so the two argument words start at top - 7 =
            // 0x00520FF8.
            uint32_t top = host()->allocScratch(8);
            if (!top) return fail(buf, cap, "no scratch");
            uint32_t words[2] = {sum, b};
            host()->writeMem(top - 7, words, 8);
            DbkRegs r;
            // Read the registers first so that writing them back changes only the four the stub
            // takes: function in EBX, word count in ESI, argument address in EDI, return address
            // in EBP.
            host()->readRegs(&r);
            r.ebx = kAdd, r.esi = 2, r.edi = top - 7, r.ebp = ret;
            host()->writeRegs(&r);
            // Blocks the evaluator thread until the test reports the call's return, its thread's
            // death or the host's stop. The last two answer 0.
            int32_t ran = host()->runCall(0);
            // Freed before the outcome is looked at, so the abandoned and exception exits release
            // the block too.
            host()->freeScratch(top);
            // The stub leaves its result in EAX and an exception code, or 0, in ECX. They must be
            // fetched here, inside the request, because the thread's old registers are back once
            // the request has finished.
            host()->readRegs(&r);
            if (!ran) return fail(buf, cap, "call abandoned");
            if (r.ecx) return fail(buf, cap, "exception");
            sum = r.eax;
        }
        std::snprintf(buf, size_t(cap), "%u", sum);
        *r1 = 1, *r2 = sum, *r3 = 0;
        return 0;
    }
    int32_t modify(const char* text, char* buf, int32_t cap) override {
        std::snprintf(buf, size_t(cap), "set %s", text);
        return 0;
    }
    int32_t evalCondition(const char* text, char*, int32_t) override {
        // True is -1 rather than 1; the condition test expects that word unchanged in resultWord,
        // with status ST_OK.
        return std::strcmp(text, "1") == 0 ? -1 : 0;
    }
    int32_t getMember(void* h, int32_t n, const char** o1, const char** o2, const char** o3,
                      uint8_t* o4) override {
        memberHandle = h;
        *o1 = "x", *o2 = n == 1 ? "2" : "1", *o3 = "int", *o4 = 1;
        return 0;
    }
    static int32_t fail(char* buf, int32_t cap, const char* why) {
        std::snprintf(buf, size_t(cap), "%s", why);
        return 1;
    }
    // Written while a request is served and read by the tests only after issue() has reported it
    // finished.
    EvalFrame frame{};
    void* memberHandle = nullptr;
};

// A host over a fake process: one stopped thread, memory as a byte map, the scratch page.
class FakeHost : public EvalHost {
  public:
    // The evaluator receives this host's pointer while the members declared after it are not yet
    // constructed, so its constructor must not call back through that pointer.
    explicit FakeHost(EvalSignals* s) : EvalHost(s), eval(this) {
        regs.eax = 0xaaaa, regs.ebx = 0xbbbb, regs.eip = 0x401234, regs.esp = 0x22fe00;
        // Differs from the AT_BP that a pending call sets, so a test can tell whether the old stop
        // reason was put back.
        words.stopReasons = STEP_DONE;
        words.lastStoppedAt = 0x401234;
        words.lastAddress = 0x401230, words.seen = 1, words.repeatCount = 3;
    }

    int32_t isActive() override { return 1; }
    DbkRegs* getRegs() override { return hasThread ? &regs : nullptr; }
    void readRegs(DbkRegs* to) override {
        if (hasThread) *to = regs;
    }
    DbkRegs* writeRegs(const DbkRegs* from) override {
        if (!hasThread) return nullptr;
        regs = *from;
        return &regs;
    }
    int32_t reserved4() override { return 0; }
    int32_t writeMem(uint32_t a, const void* buf, int32_t n) override {
        for (int32_t i = 0; i < n; ++i) mem[a + uint32_t(i)] = static_cast<const uint8_t*>(buf)[i];
        return n;
    }
    int32_t readMem(uint32_t a, void* buf, int32_t n) override {
        // Indexing the map inserts a zero for an address never written. Unwritten memory therefore
        // reads as 0, and even a read makes the map non-empty.
        for (int32_t i = 0; i < n; ++i) static_cast<uint8_t*>(buf)[i] = mem[a + uint32_t(i)];
        return n;
    }
    void reserved10() override {}
    int32_t getThreadId() override { return hasThread ? 1 : 0; }
    void reserved14() override {}

    uint32_t word(uint32_t a) {
        uint32_t w = 0;
        readMem(a, &w, 4);
        return w;
    }

    DbEval32* evaluatorForRequest() override { return &eval; }
    bool threadOnEventException() override { return onException; }
    uint32_t rtlUnwindAddress() override { return rtlUnwind; }
    uint32_t scratchPage() override { return page; }
    int32_t scratchReady() override { return ready; }
    uint32_t callReturnAddress() override { return kLoaderBp; }
    bool threadWords(ThreadWords& out) override {
        if (hasThread) out = words;
        return hasThread;
    }
    void setThreadWords(const ThreadWords& w) override { words = w; }
    // Holds one snapshot. A save while one is held is ignored, so the earliest registers survive
    // repeated saves; a restore uses the snapshot up, and a restore without one changes nothing.
    void saveThreadRegs(int32_t save) override {
        if (save && !regsSaved) savedRegs = regs, regsSaved = true;
        if (!save && regsSaved) regs = savedRegs, regsSaved = false;
    }
    DbkResult registerCall() override {
        ++registered;
        // Any non-null pointer will do as the command here, since it is never followed in these
        // tests, only compared with null.
        args.fcall = &registered;
        return DbkResult::deferred(uint32_t(++gFcallTicket));
    }
    void dropCall() override { ++dropped; }

    ScriptEvaluator eval;
    std::map<uint32_t, uint8_t> mem;
    DbkRegs regs{}, savedRegs{};
    bool regsSaved = false;
    ThreadWords words;
    bool hasThread = true, onException = false;
    uint32_t rtlUnwind = kRtlUnwind, page = kPage;
    int32_t ready = 1;
    int registered = 0, dropped = 0;
};

// The host with its evaluator thread running.
struct Session {
    // Member order matters: the signals must exist before the host that points to them, and the
    // thread comes last because it starts serving on the host at once.
    dbktest::StdEvalSignals signals;
    FakeHost host{&signals};
    std::thread evaluator{[this] { host.serveRequests(); }};
    ~Session() {
        // The stop has to precede the join, since the thread leaves serveRequests only when told
        // to. Joining in the destructor body also ensures the thread is gone before the host and
        // signals are destroyed.
        host.stopThread();
        evaluator.join();
    }
    // The debuggee runs the stub: the function at EBX over ESI words at EDI; add answers the
    // sum, any other address faults like an access violation at it.
    void runStub() {
        DbkRegs& r = host.regs;
        ASSERT_EQ(host.args.callAddress, kPage);
        ASSERT_EQ(r.ebp, kLoaderBp);
        if (r.ebx == kAdd && r.esi == 2) {
            r.eax = host.word(r.edi) + host.word(r.edi + 4);
            r.ecx = 0;
        } else {
            r.ecx = 0xC0000005, r.eax = r.ebx;
        }
        // An x86 breakpoint instruction is one byte long and leaves EIP just past itself, hence
        // the return address plus one.
        r.eip = kLoaderBp + 1;
        // Added to the reasons already there, as the host must carry this bit over when it
        // restores the thread's earlier ones.
        host.words.stopReasons |= FCALL_RETURN;
    }
    std::string text() {
        char buf[64];
        host.copyResult(buf, sizeof buf);
        return buf;
    }
};

TEST(EvalHost, RequestWithoutCallFinishesAtOnceAndLeavesTheHostFree) {
    Session s;
    s.host.fill(REQ_EVALUATE, "2*(3+4)", 64);
    s.host.args.b = 2;
    // True means the request is finished and its result can be read; false means the evaluator is
    // waiting for a call to run in the debuggee.
    ASSERT_TRUE(s.host.issue());
    EXPECT_EQ(s.text(), "2*(3+4)");
    EXPECT_EQ(s.host.args.busy, 0);
    EXPECT_EQ(s.host.eval.frame.w[0], 2u);
    EXPECT_EQ(s.host.registered, 0);
    ErrInfo e = s.host.requestResult();
    EXPECT_EQ(e.infoType, EI_EVAL_RESULT);
    EXPECT_EQ(e.status, ST_OK);
    EXPECT_EQ(e.detail[1], 1u);
    EXPECT_EQ(e.detail[2], 77u);
    EXPECT_EQ(e.detail[3], 0x1234u);
}

TEST(EvalHost, CallGoesDeferredAndTheReturnBringsTheResultWithTheThreadRestored) {
    Session s;
    const DbkRegs before = s.host.regs;
    const EvalHost::ThreadWords wordsBefore = s.host.words;
    s.host.fill(REQ_EVALUATE, "add 2 3", 64);
    ASSERT_FALSE(s.host.issue());
    // The evaluator thread waits in runCall: the thread is set up for the stub.
    EXPECT_EQ(s.host.registered, 1);
    EXPECT_EQ(s.host.args.callRegistration.status(), uint32_t(ST_DEFERRED));
    EXPECT_EQ(s.host.words.stopReasons, uint32_t(AT_BP));
    // The page's last byte less 7, which is where the script put its two argument words.
    EXPECT_EQ(s.host.regs.edi, kPage + 4095 - 7);
    EXPECT_EQ(s.host.args.busy, 1);
    s.runStub();
    // The argument tells whether the thread died. The call wakes the evaluator and answers as
    // issue() does: true once the request is finished, false if it is waiting on a further call.
    ASSERT_TRUE(s.host.callReturned(false));
    EXPECT_EQ(s.text(), "5");
    EXPECT_EQ(s.host.requestResult().detail[2], 5u);
    EXPECT_EQ(s.host.regs.eax, before.eax);
    EXPECT_EQ(s.host.regs.eip, before.eip);
    EXPECT_EQ(s.host.regs.ebx, before.ebx);
    // The earlier STEP_DONE is back and AT_BP is gone, but FCALL_RETURN stays so that the return
    // itself is not lost.
    EXPECT_EQ(s.host.words.stopReasons, wordsBefore.stopReasons | FCALL_RETURN);
    EXPECT_EQ(s.host.words.lastStoppedAt, wordsBefore.lastStoppedAt);
    EXPECT_EQ(s.host.words.repeatCount, 3);
    EXPECT_EQ(s.host.words.lastAddress, wordsBefore.lastAddress);
    // The call's command still holds the host until it ends.
    EXPECT_EQ(s.host.args.busy, 1);
    s.host.callFinished();
    EXPECT_EQ(s.host.args.busy, 0);
    EXPECT_EQ(s.host.args.inUse, 0u);
}

TEST(EvalHost, StubIsWrittenOnceAtThePageStartWithRtlUnwindPatched) {
    Session s;
    s.host.fill(REQ_EVALUATE, "add2 1 1", 64);
    ASSERT_FALSE(s.host.issue());
    const auto stub = makeCallStub(kRtlUnwind);
    for (size_t i = 0; i < stub.size(); ++i) ASSERT_EQ(s.host.mem[kPage + uint32_t(i)], stub[i]);
    EXPECT_EQ(s.host.word(kPage + 123), kRtlUnwind);
    // The stub takes 171 bytes at the start of the page, leaving 3925 for scratch blocks.
    EXPECT_EQ(s.host.scratchLimit(), 4096u - 171u);
    s.runStub();
    // A second call of the same request runs without a second registration.
    ASSERT_FALSE(s.host.callReturned(false));
    EXPECT_EQ(s.host.registered, 1);
    s.runStub();
    ASSERT_TRUE(s.host.callReturned(false));
    EXPECT_EQ(s.text(), "3");
    EXPECT_EQ(s.host.args.callsRun, 2);
    // Needed before the next request, because the finished call's command keeps the host busy
    // until then.
    s.host.callFinished();
    // Spoils the stub's first byte as a marker: a second write of the stub would replace the zero.
    s.host.mem[kPage] = 0;
    s.host.fill(REQ_EVALUATE, "add 1 1", 64);
    ASSERT_FALSE(s.host.issue());
    EXPECT_EQ(s.host.mem[kPage], 0) << "the stub is not written again";
    s.runStub();
    ASSERT_TRUE(s.host.callReturned(false));
}

TEST(EvalHost, PreparingTheStubWritesItOnceAndAnswersItOnlyWhenThePageIsReady) {
    Session s;
    s.host.ready = 0;
    EXPECT_EQ(s.host.prepareStub(), 0u);  // written, but the page is not ready yet
    ASSERT_EQ(s.host.args.stub, kPage);
    const auto stub = makeCallStub(kRtlUnwind);
    for (size_t i = 0; i < stub.size(); ++i) ASSERT_EQ(s.host.mem[kPage + uint32_t(i)], stub[i]);
    s.host.ready = 1;
    s.host.mem[kPage] = 0;  // a second preparation does not write it again
    EXPECT_EQ(s.host.prepareStub(), kPage);
    EXPECT_EQ(s.host.mem[kPage], 0);
    Session none;
    none.host.rtlUnwind = 0;  // RtlUnwind unknown: no stub
    EXPECT_EQ(none.host.prepareStub(), 0u);
    // Holds only if the page was neither written nor read, as a read would also add entries to the
    // map.
    EXPECT_TRUE(none.host.mem.empty());
}

TEST(EvalHost, FaultingCallReportsAndRestoresTheRegisters) {
    Session s;
    const DbkRegs before = s.host.regs;
    s.host.fill(REQ_EVALUATE, "add 2 3", 64);
    ASSERT_FALSE(s.host.issue());
    // Changed after the evaluator has set up the call and before the stub runs, so runStub takes
    // its fault branch and ECX comes back as 0xC0000005.
    s.host.regs.ebx = 0;  // the stub's call faults
    s.runStub();
    ASSERT_TRUE(s.host.callReturned(false));
    EXPECT_EQ(s.text(), "exception");
    EXPECT_EQ(s.host.requestResult().status, ST_ERR);
    EXPECT_EQ(std::memcmp(&s.host.regs, &before, sizeof before), 0);
}

TEST(EvalHost, CallWhoseThreadDiedIsAbandoned) {
    Session s;
    s.host.fill(REQ_EVALUATE, "add 2 3", 64);
    ASSERT_FALSE(s.host.issue());
    // The stub is never run here; reporting the death makes runCall answer 0, and the evaluator
    // still finishes the request with its own failure text.
    ASSERT_TRUE(s.host.callReturned(true));
    EXPECT_EQ(s.text(), "call abandoned");
    EXPECT_EQ(s.host.args.resultWord, 1);
}

TEST(EvalHost, StoppingTheThreadWhileACallWaitsAbandonsIt) {
    // Held by pointer so that the session can be destroyed in the middle of a waiting call. There
    // is nothing to compare afterwards: the test passes if the join returns.
    auto s = std::make_unique<Session>();
    s->host.fill(REQ_EVALUATE, "add 2 3", 64);
    ASSERT_FALSE(s->host.issue());
    s.reset();  // joins: runCall answered 0 and the thread left
}

TEST(EvalHost, NoCallWithoutStubPageReadinessOrOnTheCurrentException) {
    // Each case spoils a single condition and leaves the others good, so a refusal can be put down
    // to that one. beginCall then answers 0 and the request finishes without touching the thread's
    // stop reasons.
    struct Case {
        const char* what;
        uint32_t rtl, page;
        int32_t ready;
        bool onException;
    } cases[] = {
        {"RtlUnwind unknown", 0, kPage, 1, false},
        {"no scratch page", kRtlUnwind, 0, 1, false},
        {"page not ready", kRtlUnwind, kPage, 0, false},
        {"thread on this event's exception", kRtlUnwind, kPage, 1, true},
    };
    for (const Case& c : cases) {
        Session s;
        s.host.rtlUnwind = c.rtl, s.host.page = c.page, s.host.ready = c.ready;
        s.host.onException = c.onException;
        const EvalHost::ThreadWords before = s.host.words;
        s.host.fill(REQ_EVALUATE, "add 2 3", 64);
        ASSERT_TRUE(s.host.issue()) << c.what;
        EXPECT_EQ(s.text(), "no call") << c.what;
        EXPECT_EQ(s.host.registered, 0) << c.what;
        EXPECT_EQ(s.host.args.busy, 0) << c.what;
        EXPECT_EQ(s.host.words.stopReasons, before.stopReasons) << c.what;
    }
}

TEST(EvalHost, CallBegunAndEndedUnrunDropsItsCommand) {
    Session s;
    const DbkRegs before = s.host.regs;
    s.host.fill(REQ_EVALUATE, "begin", 64);
    ASSERT_TRUE(s.host.issue());
    EXPECT_EQ(s.text(), "begun " + std::to_string(kLoaderBp));
    EXPECT_EQ(s.host.dropped, 1);
    // Ending the call unrun must leave no command behind and must also undo the changes made to
    // the thread, which the checks below compare with the state before.
    EXPECT_EQ(s.host.args.fcall, nullptr);
    EXPECT_EQ(s.host.args.busy, 0);
    EXPECT_EQ(s.host.words.stopReasons, uint32_t(STEP_DONE));
    EXPECT_EQ(std::memcmp(&s.host.regs, &before, sizeof before), 0);
}

TEST(EvalHost, ScratchIsHandedOutFromTheTopDown) {
    FakeHost h(nullptr);
    EXPECT_EQ(h.allocScratch(16), kPage + 4095);
    EXPECT_EQ(h.allocScratch(16), kPage + 4079);
    h.freeScratch(kPage + 4079);
    EXPECT_EQ(h.allocScratch(16), kPage + 4079);
    // Freeing an address also releases every block handed out after it. Both 16-byte blocks are
    // live here, and freeing the upper one brings inUse to 0, so blocks must be freed in reverse
    // order.
    h.freeScratch(kPage + 4095);
    EXPECT_EQ(h.args.inUse, 0u);
    EXPECT_EQ(h.allocScratch(0), 0u);
    EXPECT_EQ(h.allocScratch(-4), 0u);
    h.freeScratch(0x1000);  // not in the page: nothing changes
    EXPECT_EQ(h.args.inUse, 0u);
    // With the stub written, 3,925 bytes are left.
    h.args.stub = kPage;
    EXPECT_EQ(h.allocScratch(3926), 0u);
    EXPECT_EQ(h.allocScratch(3925), kPage + 4095);
    EXPECT_EQ(h.allocScratch(1), 0u);
    h.page = 0;
    // Cleared so that the refusal below comes from the missing page and not from a full one.
    h.args.inUse = 0;
    EXPECT_EQ(h.allocScratch(4), 0u);
}

TEST(EvalHost, ProcessLessHostRunsOnTheCallersThreadAndMakesNoCalls) {
    // Without signals there is no evaluator thread to wait on, so issue() evaluates right here.
    // The page and RtlUnwind are available, yet beginCall still refuses.
    FakeHost h(nullptr);
    h.fill(REQ_EVALUATE, "add 2 3", 64);
    ASSERT_TRUE(h.issue());
    char buf[64];
    h.copyResult(buf, sizeof buf);
    EXPECT_STREQ(buf, "no call");
    EXPECT_EQ(h.registered, 0);
}

TEST(EvalHost, OtherKindsAndTheirResults) {
    Session s;
    s.host.fill(REQ_MODIFY, "x = 4", 64);
    ASSERT_TRUE(s.host.issue());
    EXPECT_EQ(s.text(), "set x = 4");
    EXPECT_EQ(s.host.requestResult().infoType, EI_MODIFY_RESUL);
    s.host.fill(REQ_CONDITION, "1", 64);
    ASSERT_TRUE(s.host.issue());
    EXPECT_EQ(s.host.args.resultWord, -1);
    EXPECT_EQ(s.host.requestResult().status, ST_OK);
    int handle = 0;
    s.host.fill(REQ_MEMBER, nullptr, 64);
    // Only the address matters: it must reach getMember as its handle, just as member reaches it
    // as n and selects the "2".
    s.host.args.inspector = &handle;
    s.host.args.member = 1;
    ASSERT_TRUE(s.host.issue());
    EXPECT_EQ(s.host.eval.memberHandle, &handle);
    EXPECT_STREQ(s.host.args.o2, "2");
    EXPECT_EQ(s.host.requestResult().infoType, EI_INSPECT_MEMBER_RESULT);
    EXPECT_EQ(s.host.requestResult().detail[5], 1u);
}

TEST(EvalHost, LongTextsGrowTheBuffersAndResultsAreCutForTheCaller) {
    Session s;
    std::string longText(1000, 'q');
    s.host.fill(REQ_EVALUATE, longText.c_str(), 2000);
    ASSERT_TRUE(s.host.issue());
    // The 1000 characters and their terminator.
    EXPECT_GE(s.host.args.text.size(), 1001u);
    char small[5];
    s.host.copyResult(small, sizeof small);
    // Five bytes hold four characters and the terminator, so a cut result is still a proper
    // string.
    EXPECT_STREQ(small, "qqqq");
}

}  // namespace
