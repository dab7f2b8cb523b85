// The VM's side of the debug-event record, driven by a fake debugger that answers in the hook.
#include "VmDebugChannel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vm {
namespace {

// A copy of the record's words as the hook saw them, needed because the next event overwrites the
// same record.
struct Seen {
    uint32_t kind, a, b, c, d;
    std::string text;  // an output event's text, read up to its NUL
};

// Plays the debugger: records every event as the hook sees it and may answer in the record.
class FakeDebugger : public VmDebugHost {
  public:
    VmDebugRecord rec{0, {0x90, 0xC3, 0, 0}, 0, 0, 0, 0, 0};
    bool core = true;
    // Runs inside the hook with the lock held. It may write to the record but must not send an
    // event itself, because m is not recursive and the thread would wait for itself.
    std::function<void(VmDebugRecord&)> answer;
    std::vector<Seen> seen;
    std::mutex m;
    int depth = 0;
    int maxDepth = 0;
    int readyCalls = 0;
    std::vector<const volatile void*> pointers;  // addresses handed out: index + base
    std::mutex pointersLock;                     // addresses are asked for outside the lock

    // Pointers are handed out as 32-bit numbers counted from here, so the test also works where
    // real pointers are wider. The third pointer asked for becomes 0x10000002, and subtracting the
    // base gives its index 2.
    static constexpr uint32_t kBase = 0x10000000;

    void lock() override {
        m.lock();
        // Raised only after m is held and lowered before it is released, so the counter needs no
        // protection of its own.
        maxDepth = std::max(maxDepth, ++depth);
    }
    void unlock() override {
        --depth;
        m.unlock();
    }
    bool coreReady() override { return core; }
    VmReadyWords readyWords() override {
        ++readyCalls;
        return {0x1111, 0x2222, 3, 0x4444};
    }
    uint32_t addressOf(const volatile void* p) override {
        std::lock_guard<std::mutex> g(pointersLock);
        pointers.push_back(p);
        return kBase + uint32_t(pointers.size() - 1);
    }
    void callHook() override {
        EXPECT_EQ(depth, 1) << "the hook runs under the lock";
        // Copied before the answer runs, so seen keeps what the VM sent and not what the debugger
        // wrote over it.
        Seen s{rec.kind, rec.a, rec.b, rec.c, rec.d, {}};
        if (s.kind == VM_DBG_OUTPUT) {
            std::lock_guard<std::mutex> g(pointersLock);
            // The text is copied while the hook runs, so the test does not depend on the sender's
            // buffer afterwards. at() throws if B is not an address that was handed out.
            const char* t = static_cast<const char*>(
                const_cast<const void*>(pointers.at(s.b - kBase)));
            s.text.assign(t, std::strlen(t));
            EXPECT_EQ(s.text.size(), s.c) << "C is the text's length, NUL after it";
        }
        seen.push_back(s);
        if (answer) answer(rec);
    }
};

TEST(VmDebugChannel, NothingIsSentWithoutDebuggerOrBeforeTheReadyPoint) {
    FakeDebugger dbg;
    VmDebugChannel ch(dbg.rec, dbg);
    // With nobody to answer, post returns the B it was given, here 0x77.
    EXPECT_EQ(ch.post(VM_DBG_CLASS_LOAD, 1, 0x77, 0, 0), 0x77u);
    ch.output(0, "hello", 5);
    ch.ready();
    EXPECT_TRUE(dbg.seen.empty());
    EXPECT_EQ(dbg.rec.kind, 0u) << "the record is not written without a debugger";

    dbg.rec.present = 1;
    // A debugger is present now, but events are still held back until the core is ready.
    dbg.core = false;  // core classes still loading: they go with the ready event later
    ch.post(VM_DBG_CLASS_LOAD, 1, 0x77, 0, 0);
    EXPECT_TRUE(dbg.seen.empty());
}

// The ready event is tied to the first chance to send it, not to the call of ready(). The first
// post after attaching sends it ahead of its own event; the second post and the later ready() add
// nothing, which makes 3 events in all.
TEST(VmDebugChannel, ReadyEventGoesFirstOnceEvenWhenTheDebuggerAttachesLate) {
    FakeDebugger dbg;
    VmDebugChannel ch(dbg.rec, dbg);
    ch.ready();  // the ready point passes without a debugger
    EXPECT_FALSE(ch.readySent());
    dbg.rec.present = 1;  // attached later
    ch.post(VM_DBG_THREAD_START, 1, 0xABC, 0, 0);
    ch.post(VM_DBG_CLASS_LOAD, 1, 0xDEF, 0, 0);
    ch.ready();
    ASSERT_EQ(dbg.seen.size(), 3u);
    EXPECT_EQ(dbg.seen[0].kind, VM_DBG_READY);
    // The four ready words go to A, B, C and D in the order in which readyWords returns them.
    EXPECT_EQ(dbg.seen[0].a, 0x1111u);
    EXPECT_EQ(dbg.seen[0].b, 0x2222u);
    EXPECT_EQ(dbg.seen[0].c, 3u);
    EXPECT_EQ(dbg.seen[0].d, 0x4444u);
    EXPECT_EQ(dbg.seen[1].kind, VM_DBG_THREAD_START);
    EXPECT_EQ(dbg.seen[1].b, 0xABCu);
    EXPECT_EQ(dbg.seen[2].kind, VM_DBG_CLASS_LOAD);
    EXPECT_EQ(dbg.readyCalls, 1);
}

// B counts as an answer only if it is a byte other than 202, the breakpoint opcode. Otherwise the
// code byte is read again, and if that is still 202 the result is -1. For example, 0x1234 is no
// byte, so the 0x60 now in the code is taken.
TEST(VmDebugChannel, BreakpointOpcodeComesFromTheAnswerOrTheByteReadAgain) {
    struct Case {
        const char* what;
        bool present;
        int answer;         // -1: the debugger leaves B alone
        int byteMeanwhile;  // -1: the byte stays 202
        int expect;
    } cases[] = {
        {"answered with the saved byte", true, 0x1a, -1, 0x1a},
        {"answered with nop", true, 0x00, -1, 0x00},
        {"unanswered, byte put back by the debugger", true, -1, 0x3c, 0x3c},
        {"unanswered, still 202: VerifyError", true, -1, -1, -1},
        {"answered 202 itself: read again, still 202", true, 202, -1, -1},
        {"answer beyond a byte: read again", true, 0x1234, 0x60, 0x60},
        {"no debugger, stray 202: VerifyError", false, -1, -1, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        FakeDebugger dbg;
        dbg.rec.present = k.present;
        // Volatile because the answer below changes the byte while the channel is working on it.
        volatile uint8_t code[4] = {202, 0, 0, 0};
        dbg.answer = [&](VmDebugRecord& r) {
            // The ready event passes through this hook first and must be left alone.
            if (r.kind != VM_DBG_BREAKPOINT) return;
            EXPECT_EQ(r.b, VM_NO_ANSWER) << "B is preset before the call";
            if (k.answer >= 0) r.b = uint32_t(k.answer);
            // Imitates a debugger that removes its breakpoint from the code instead of answering
            // in B.
            if (k.byteMeanwhile >= 0) code[0] = uint8_t(k.byteMeanwhile);
        };
        VmDebugChannel ch(dbg.rec, dbg);
        EXPECT_EQ(ch.breakpointOpcode(code), k.expect);
        if (k.present) {
            ASSERT_EQ(dbg.seen.size(), 2u);  // the ready event, then the breakpoint
            EXPECT_EQ(dbg.seen[1].kind, VM_DBG_BREAKPOINT);
            // Turns A back into the pointer that was handed out for it.
            EXPECT_EQ(dbg.pointers.at(dbg.seen[1].a - FakeDebugger::kBase), code)
                << "A is the bytecode address";
        } else {
            EXPECT_TRUE(dbg.seen.empty());
        }
    }
}

// A text is cut into full pieces of 255 bytes and a rest: 600 gives 255, 255 and 90. A length of
// exactly 255 leaves no empty piece behind, and an empty text sends no event at all.
TEST(VmDebugChannel, OutputGoesInNulTerminatedPiecesOfAtMost255Bytes) {
    struct Case {
        uint32_t stream;
        size_t length;
        std::vector<size_t> pieces;
    } cases[] = {
        {0, 0, {}},
        {0, 1, {1}},
        {1, 255, {255}},
        {0, 256, {255, 1}},
        {1, 600, {255, 255, 90}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.length);
        FakeDebugger dbg;
        dbg.rec.present = 1;
        VmDebugChannel ch(dbg.rec, dbg);
        // Sends the ready event now, so that output pieces start at index 1.
        ch.ready();
        std::string text;
        // The pattern repeats every 26 characters, which does not divide 255; pieces that were
        // swapped or sent twice would change the joined text.
        for (size_t i = 0; i < k.length; ++i) text += char('a' + i % 26);
        ch.output(k.stream, text.data(), text.size());
        ASSERT_EQ(dbg.seen.size(), 1 + k.pieces.size());
        std::string joined;
        for (size_t i = 0; i < k.pieces.size(); ++i) {
            const Seen& s = dbg.seen[1 + i];
            EXPECT_EQ(s.kind, VM_DBG_OUTPUT);
            EXPECT_EQ(s.a, k.stream);
            EXPECT_EQ(s.c, k.pieces[i]);
            joined += s.text;
        }
        EXPECT_EQ(joined, text);
    }
}

// Each thread sends text of its own length and digit to a stream chosen by its number: thread 2
// sends twelve '2' characters to stream 0. If the words of two events were mixed in the record,
// length, text and stream would no longer agree.
TEST(VmDebugChannel, ThreadsTakeTurnsThroughTheLock) {
    FakeDebugger dbg;
    dbg.rec.present = 1;
    VmDebugChannel ch(dbg.rec, dbg);
    ch.ready();
    std::atomic<int> go{0};
    std::vector<std::thread> ts;
    for (int t = 0; t < 4; ++t)
        ts.emplace_back([&, t] {
            while (!go) std::this_thread::yield();
            std::string text(10 + t, char('0' + t));
            for (int i = 0; i < 100; ++i) ch.output(t & 1, text.data(), text.size());
        });
    // The threads spin until this is set, so that they begin together and compete for the lock.
    go = 1;
    for (auto& t : ts) t.join();
    // The ready event plus 4 threads with 100 outputs each.
    ASSERT_EQ(dbg.seen.size(), 401u);
    EXPECT_EQ(dbg.maxDepth, 1);
    for (size_t i = 1; i < dbg.seen.size(); ++i) {
        const Seen& s = dbg.seen[i];
        // The length in C tells which thread sent the event.
        int t = int(s.c) - 10;
        ASSERT_TRUE(t >= 0 && t < 4);
        EXPECT_EQ(s.text, std::string(10 + t, char('0' + t))) << "an event's words belong together";
        EXPECT_EQ(s.a, uint32_t(t & 1));
    }
}

// Control 0 reports nothing, 1 reports at any line start, and another value is the method being
// stepped over. That method reports at its own line starts, or, once it has ended, at the first
// bytecode of the caller even in mid-line. A callee's line starts and the end of a different
// method do not report.
TEST(VmDebugStep, ControlWordChoosesWhereAStepReports) {
    constexpr uint32_t M = 0x00402000, N = 0x00403000;
    struct Case {
        const char* what;
        uint32_t control;
        VmStepPlace place;
        bool reports;
    } cases[] = {
        {"not stepping", 0, {M, true, 0}, false},
        {"into: a line start anywhere", 1, {N, true, 0}, true},
        {"into: mid-line", 1, {N, false, 0}, false},
        {"into: mid-line after M ended is no place", 1, {N, false, M}, false},
        {"over M: a line start in M", M, {M, true, 0}, true},
        {"over M: a line start in a callee", M, {N, true, 0}, false},
        {"over M: mid-line in M", M, {M, false, 0}, false},
        {"over M: first bytecode in the caller after M ended", M, {N, false, M}, true},
        {"over M: after another method ended", M, {N, true, N}, false},
        {"over M: recursive call of M stops inside", M, {M, true, M}, true},
    };
    for (const Case& k : cases) EXPECT_EQ(StepReports(k.control, k.place), k.reports) << k.what;
}

TEST(VmDebugStep, LineStartsAreTheOffsetsOfTheLineTable) {
    // The line numbers 5, 6 and 8 are also offsets tried by the loop; they must not be taken for
    // starts, which a reader mixing up the pair's halves would do.
    const uint32_t lines[] = {0, 5, 4, 6, 9, 6, 17, 8};  // pc, line pairs
    for (uint32_t off = 0; off < 20; ++off)
        EXPECT_EQ(StartsLine(lines, 4, off), off == 0 || off == 4 || off == 9 || off == 17) << off;
    // With an empty table not even offset 0 is a line start.
    EXPECT_FALSE(StartsLine(lines, 0, 0));
}

}  // namespace
}  // namespace vm
