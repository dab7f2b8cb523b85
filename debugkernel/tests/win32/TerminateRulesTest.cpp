// Terminate and restart decisions: the refusals, the system version from GetVersion's word, the
// frame that sends a thread into ExitThread, and the Windows 95 thread accounting.
#include <gtest/gtest.h>

#include <map>

#include "DbkResult.h"
#include "TerminateRules.h"

using namespace dbk;

namespace {

TEST(TerminateRules, RefusalsComeInTheirOrder) {
    const struct {
        bool active, restart, hasPath, pending;
        uint32_t err;
    } rows[] = {
        {false, false, true, false, ERR_NOT_ACTIVE}, {false, true, false, true, ERR_NOT_ACTIVE},
        {true, true, false, false, ERR_ATTACHED},    {true, true, false, true, ERR_ATTACHED},
        {true, false, false, false, 0},  // an attached process can be terminated
        {true, false, true, true, ERR_STATE},        {true, true, true, true, ERR_STATE},
        {true, true, true, false, 0},                {true, false, true, false, 0},
    };
    for (const auto& r : rows)
        EXPECT_EQ(terminateRefusal(r.active, r.restart, r.hasPath, r.pending), r.err)
            << r.active << r.restart << r.hasPath << r.pending;
}

TEST(TerminateRules, TheVersionWordsTopBitTellsWindows95FromNT) {
    // GetVersion as the systems answer it: major and minor version in the low word, the build
    // in the high word on NT; Windows 95 and 98 set the top two bits instead.
    const struct {
        uint32_t word;
        bool nt;
    } rows[] = {
        {0xC0000004, false},  // Windows 95 as Wine reports it
        {0xC3B60004, false},  // Windows 95, build 950
        {0xC0000A04, false},  // Windows 98
        {0x05650004, true},   // NT 4.0, build 1381
        {0x08930005, true},   // Windows 2000, build 2195
        {0x0A280105, true},   // Windows XP, build 2600
        {0x1DB10106, true},   // Windows 7, build 7601
    };
    for (const auto& r : rows) EXPECT_EQ(versionIsNT(r.word), r.nt) << std::hex << r.word;
}

// Memory of the thread's stack after the frame's words are written.
std::map<uint32_t, uint32_t> written(const ExitThreadFrame& f) {
    std::map<uint32_t, uint32_t> m;
    for (int i = 0; i < f.words; ++i) m[f.wordAt[i]] = f.word[i];
    return m;
}

TEST(TerminateRules, ThroughTheStubExitThreadGetsOneArgumentWordAboveTheStack) {
    const uint32_t esp = 0x0022fe40, exitThread = 0x7b8312a0, stub = 0x00520000, ret = 0x7bc51234;
    ExitThreadFrame f = exitThreadFrame(esp, exitThread, stub, ret, 99);
    EXPECT_EQ(f.eip, stub);
    EXPECT_EQ(f.ebx, exitThread);  // the function the stub calls
    EXPECT_EQ(f.esi, 1u);          // one argument word
    EXPECT_EQ(f.ebp, ret);
    auto m = written(f);
    ASSERT_EQ(m.count(f.edi), 1u);
    EXPECT_EQ(m[f.edi], 99u);
    // The stub pushes below its stack pointer; the argument must lie at or above it, and the
    // program's own stack above the old stack pointer is left alone.
    EXPECT_GE(f.edi, f.esp);
    EXPECT_LT(f.esp, esp);
    for (auto& [at, w] : m) EXPECT_LT(at, esp);
}

TEST(TerminateRules, WithoutTheStubTheThreadEntersExitThreadAsIfCalled) {
    const uint32_t esp = 0x0022fe40, exitThread = 0x7b8312a0;
    ExitThreadFrame f = exitThreadFrame(esp, exitThread, 0, 0x7bc51234, 99);
    EXPECT_EQ(f.eip, exitThread);
    EXPECT_EQ(f.esp, esp - 8);
    auto m = written(f);
    // At a called function's first instruction: the return address at ESP, the first argument
    // above it.
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[f.esp], 0u);
    EXPECT_EQ(m[f.esp + 4], 99u);
}

TEST(TerminateRules, Windows95TerminatesOnlyWhenASnapshotFindsNoUnknownThread) {
    const struct {
        const char* what;
        bool nt;
        int32_t requested, accounted;
        int32_t known, found;  // found < 0: no ToolHelp
        int32_t accountedAfter;
        bool terminate;
    } rows[] = {
        {"all known", false, 1, 0, 2, 2, 1, true},
        {"a thread not reported yet", false, 1, 0, 1, 2, 0, false},
        {"without ToolHelp the kernel trusts its count", false, 1, 0, 1, -1, 1, true},
        {"no terminate asked", false, 0, 0, 1, 1, 0, false},
        {"already accounted: no new snapshot", false, 1, 1, 1, 5, 1, true},
        {"NT never counts", true, 1, 0, 1, 1, 0, false},
    };
    for (const auto& r : rows) {
        ThreadAccounting a;
        a.requested = r.requested;
        a.allAccounted = r.accounted;
        int snapshots = 0;
        a.beforeEvent(r.nt, r.known, [&] {
            ++snapshots;
            return r.found;
        });
        EXPECT_EQ(a.allAccounted, r.accountedAfter) << r.what;
        EXPECT_EQ(a.terminateAfterContinue(r.nt), r.terminate) << r.what;
        EXPECT_EQ(snapshots, !r.nt && r.requested && !r.accounted ? 1 : 0) << r.what;
    }
    // A thread creation on Windows 95 sets the flag; on NT it changes nothing.
    ThreadAccounting w95, nt;
    w95.threadCreated(false);
    nt.threadCreated(true);
    EXPECT_EQ(w95.allAccounted, 1);
    EXPECT_EQ(nt.allAccounted, 0);
}

}  // namespace
