// The window-message hooks: users shared between processes and threads, failed installs tried
// again, the forwarding decisions inside a hooked process, and the logged record.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "HookForwarder.h"
#include "LogEvMgr.h"
#include "WMHookUsers.h"

using namespace dbk;

namespace {

// Hooks handed out as increasing numbers; installs fail while failInstalls is set.
class FakeHookOps : public WMHookOps {
  public:
    void* install(WMHookKind kind) override {
        // Recorded before the failure check, so installs counts attempts, including failed ones.
        installs.push_back(kind);
        if (failInstalls) return nullptr;
        // The increment comes first, so handles start at 0x101, are never null and differ from
        // each other, which lets the tests tell a new hook from a kept one.
        return reinterpret_cast<void*>(++next);
    }
    void remove(void* hook) override { removed.push_back(hook); }

    std::vector<WMHookKind> installs;
    std::vector<void*> removed;
    bool failInstalls = false;
    uintptr_t next = 0x100;
};

TEST(WMHookUsers, TwoProcessesShareOneHookUntilTheLastRelease) {
    FakeHookOps ops;
    WMHookUsers hooks(ops);
    // Each thread carries its own bits, which tell keepUsers what that thread already counts for.
    // Two zeroed words therefore act as two separate users.
    uint32_t threadA = 0, threadB = 0;  // one thread of each of two debugged processes
    hooks.keepUsers(kWantSentMsgs, threadA);
    hooks.keepUsers(kWantSentMsgs, threadB);
    // The second user joins the existing hook: two users, one install.
    EXPECT_EQ(ops.installs.size(), 1u);
    EXPECT_EQ(hooks.users(WMHOOK_SENT), 2);
    EXPECT_EQ(hooks.users(WMHOOK_POSTED), 0);
    void* sent = hooks.hook(WMHOOK_SENT);
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(hooks.hook(WMHOOK_POSTED), nullptr);

    hooks.keepUsers(0, threadA);  // process A no longer wants its messages
    EXPECT_EQ(threadA, 0u);
    EXPECT_EQ(hooks.users(WMHOOK_SENT), 1);
    // While one user remains, the hook must be the same handle and not a newly installed one.
    EXPECT_EQ(hooks.hook(WMHOOK_SENT), sent);
    EXPECT_TRUE(ops.removed.empty());

    hooks.keepUsers(0, threadB);
    EXPECT_EQ(hooks.users(WMHOOK_SENT), 0);
    EXPECT_EQ(hooks.hook(WMHOOK_SENT), nullptr);
    // The last release removes the hook, and exactly the handle that install returned.
    EXPECT_EQ(ops.removed, std::vector<void*>{sent});
}

TEST(WMHookUsers, ResumesChangeUsersOnlyWhenTheOptionChanges) {
    // One resume and the state expected after it. The install and remove counts are running totals
    // over the whole sequence, not per step.
    struct Step {
        uint32_t option;
        uint32_t userBits;  // the thread's bits after the resume
        int32_t sentUsers, postedUsers;
        size_t installs, removes;
    };
    const Step steps[] = {
        {0, 0, 0, 0, 0, 0},
        {kWantSentMsgs | kWantPostedMsgs, 0xC, 1, 1, 2, 0},
        {kWantSentMsgs | kWantPostedMsgs, 0xC, 1, 1, 2, 0},  // a second resume counts nothing
        {kWantPostedMsgs | 0x3, 0x8, 0, 1, 2, 1},            // other bits are not hooks
        {kWantSentMsgs, 0x4, 1, 0, 3, 2},
        {0, 0, 0, 0, 3, 3},
    };
    FakeHookOps ops;
    WMHookUsers hooks(ops);
    uint32_t bits = 0;
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& s = steps[i];
        // bits is carried from step to step, since keepUsers compares the option with it. At step
        // 4 it goes from 0x8 to 0x4: the posted hook loses its user and is removed, the sent hook
        // is installed anew, giving 3 installs and 2 removes.
        hooks.keepUsers(s.option, bits);
        EXPECT_EQ(bits, s.userBits) << "step " << i;
        EXPECT_EQ(hooks.users(WMHOOK_SENT), s.sentUsers) << "step " << i;
        EXPECT_EQ(hooks.users(WMHOOK_POSTED), s.postedUsers) << "step " << i;
        EXPECT_EQ(ops.installs.size(), s.installs) << "step " << i;
        EXPECT_EQ(ops.removed.size(), s.removes) << "step " << i;
    }
}

TEST(WMHookUsers, FailedInstallCountsTheUserAndTheNextUserTriesAgain) {
    FakeHookOps ops;
    WMHookUsers hooks(ops);
    ops.failInstalls = true;
    EXPECT_EQ(hooks.addUser(WMHOOK_POSTED), nullptr);
    // The user counts although no hook exists, so its later release stays balanced.
    EXPECT_EQ(hooks.users(WMHOOK_POSTED), 1);
    ops.failInstalls = false;
    // This is the second user, but with no hook in place the install is tried again and now serves
    // both.
    void* h = hooks.addUser(WMHOOK_POSTED);
    EXPECT_NE(h, nullptr);
    EXPECT_EQ(ops.installs, (std::vector<WMHookKind>{WMHOOK_POSTED, WMHOOK_POSTED}));
    hooks.releaseUser(WMHOOK_POSTED);
    // Two users were counted, the failed one included, so the first release must leave the hook in
    // place.
    EXPECT_EQ(hooks.hook(WMHOOK_POSTED), h);
    hooks.releaseUser(WMHOOK_POSTED);
    EXPECT_EQ(ops.removed, std::vector<void*>{h});
    hooks.releaseUser(WMHOOK_POSTED);  // one release too many changes nothing
    EXPECT_EQ(hooks.users(WMHOOK_POSTED), 0);
    EXPECT_EQ(ops.removed.size(), 1u);
}

TEST(WMHookUsers, DestructionRemovesBothInstalledHooks) {
    FakeHookOps ops;
    // Both handles are declared outside the block because they are compared after the destructor
    // has run.
    void* sent;
    void* posted;
    {
        WMHookUsers hooks(ops);
        sent = hooks.addUser(WMHOOK_SENT);
        posted = hooks.addUser(WMHOOK_POSTED);
        // A second user of the posted hook must not lead to a second removal at destruction.
        hooks.addUser(WMHOOK_POSTED);
    }
    // The order matters too: sent is removed before posted.
    EXPECT_EQ(ops.removed, (std::vector<void*>{sent, posted}));
}

// A kernel window that answers from a script of results and keeps what it was sent.
class FakeKernel : public HookForwarderOps {
  public:
    uint32_t findKernelWindow() override {
        // Counts searches, failed ones too; the tests use it to see when the forwarder remembers
        // the window and when it looks again.
        ++finds;
        return window;
    }
    HookSendResult send(uint32_t w, const DbkHookMsg& rec) override {
        // A forwarder that sent to a window other than the one last found would fail here.
        EXPECT_EQ(w, window);
        sent.push_back(rec);
        // An empty script answers as if the message had been logged, so tests that do not care
        // about answers can leave it empty.
        HookSendResult r = answers.empty() ? HookSendResult::Answered1 : answers.front();
        if (!answers.empty()) answers.erase(answers.begin());
        return r;
    }
    uint32_t window = 0x20044;
    int finds = 0;
    std::vector<HookSendResult> answers;
    std::vector<DbkHookMsg> sent;
};

TEST(HookForwarder, SendsTheRecordOfEachMessage) {
    FakeKernel k;
    HookForwarder f;
    f.report(k, 77, 78, 0x10024, true, 0x4A, 0x1234, 0xDEADBEEF);
    f.report(k, 77, 79, 0x10030, false, 0x0201, 1, 0x00500060);
    ASSERT_EQ(k.sent.size(), 2u);
    const uint32_t expect[2][7] = {{77, 78, 0x10024, 1, 0x4A, 0x1234, 0xDEADBEEF},
                                   {77, 79, 0x10030, 0, 0x0201, 1, 0x00500060}};
    for (int i = 0; i < 2; ++i) {
        // The record is compared as seven raw words, which fixes the order and the width of its
        // fields as well as their values.
        uint32_t words[7];
        std::memcpy(words, &k.sent[i], sizeof words);
        for (int w = 0; w < 7; ++w) EXPECT_EQ(words[w], expect[i][w]) << i << " word " << w;
    }
    // The window found for the first message is reused for the second.
    EXPECT_EQ(k.finds, 1);
}

TEST(HookForwarder, AnswersDecideWhetherForwardingGoesOn) {
    // The answers are used up in order by three messages sent through one forwarder.
    struct Case {
        const char* name;
        std::vector<HookSendResult> answers;
        size_t sends;  // of three messages
        int finds;
    };
    using R = HookSendResult;
    const Case cases[] = {
        {"logged", {R::Answered1, R::Answered1, R::Answered1}, 3, 1},
        {"not debugged stops after the first", {R::Answered0}, 1, 1},
        {"time-outs keep forwarding", {R::NoAnswer, R::NoAnswer, R::Answered1}, 3, 1},
        {"a time-out then not debugged", {R::NoAnswer, R::Answered0}, 2, 1},
        {"a vanished window is looked for again", {R::WindowGone, R::Answered1}, 3, 2},
    };
    for (const Case& c : cases) {
        FakeKernel k;
        k.answers = c.answers;
        HookForwarder f;
        // In the last case the first send finds the window gone, the second message searches again
        // and is sent, and the third reuses that window: three sends, two searches. The message
        // that met the missing window is not sent a second time.
        for (int i = 0; i < 3; ++i) f.report(k, 1, 2, 0x300 + i, true, 0x10, 0, 0);
        EXPECT_EQ(k.sent.size(), c.sends) << c.name;
        EXPECT_EQ(k.finds, c.finds) << c.name;
    }
}

TEST(HookForwarder, KernelWindowMissingOrItselfIsNotReported) {
    FakeKernel k;
    k.window = 0;
    HookForwarder f;
    f.report(k, 1, 2, 0x300, true, 0x10, 0, 0);
    f.report(k, 1, 2, 0x300, true, 0x10, 0, 0);
    EXPECT_EQ(k.finds, 2);  // a failed search is tried again at the next message
    EXPECT_TRUE(k.sent.empty());
    k.window = 0x20044;
    // Recognising its own window takes a search, the third one; the result is kept, so the next
    // message adds none.
    f.report(k, 1, 2, 0x20044, true, 0x10, 0, 0);  // the kernel's own window
    EXPECT_TRUE(k.sent.empty());
    f.report(k, 1, 2, 0x300, false, 0x10, 0, 0);
    EXPECT_EQ(k.sent.size(), 1u);
    EXPECT_EQ(k.finds, 3);
}

TEST(HookMsgRecord, LoggedWithKindThreadAndBody) {
    HeapLogBlocks blocks;
    LogEvMgr log(blocks);
    const DbkHookMsg sent{77, 78, 0x10024, 1, 0x4A, 0x1234, 0xDEADBEEF};
    const DbkHookMsg posted{77, 79, 0x10030, 0, 0x0201, 1, 0x00500060};
    uint8_t raw[32] = {};
    std::memcpy(raw, &sent, sizeof sent);
    DbkHookMsg got{};
    // A record is 28 bytes, seven words of four; one byte less or a null pointer is refused.
    EXPECT_FALSE(readHookMsg(raw, 27, got));
    EXPECT_FALSE(readHookMsg(nullptr, 28, got));
    ASSERT_TRUE(readHookMsg(raw, 28, got));
    ASSERT_TRUE(logHookMsg(log, 5, got));
    ASSERT_TRUE(logHookMsg(log, 6, posted));
    struct Expect {
        uint32_t kind, tid, hwnd, msg, wParam, lParam;
        int32_t seq;
    };
    // The record's fourth word chooses the kind: 1 is logged as sent, 0 as posted. The thread
    // comes from the second word, and the sequence number is the one given to logHookMsg.
    const Expect expect[] = {{DBKEV_MSG_SENT, 78, 0x10024, 0x4A, 0x1234, 0xDEADBEEF, 5},
                             {DBKEV_MSG_POSTED, 79, 0x10030, 0x0201, 1, 0x00500060, 6}};
    for (const Expect& e : expect) {
        DbkEventRec r{};
        // Events come out in the order they were logged.
        ASSERT_EQ(log.getEvent(&r), 1);
        EXPECT_EQ(r.size, 280u);
        EXPECT_EQ(r.kind, e.kind);
        EXPECT_EQ(r.seqNo, e.seq);
        EXPECT_EQ(r.threadId, e.tid);
        EXPECT_EQ(r.body.msg.hwnd, e.hwnd);
        EXPECT_EQ(r.body.msg.message, e.msg);
        EXPECT_EQ(r.body.msg.wParam, e.wParam);
        EXPECT_EQ(r.body.msg.lParam, e.lParam);
    }
    EXPECT_EQ(log.getEvent(raw), 0);
}

}  // namespace
