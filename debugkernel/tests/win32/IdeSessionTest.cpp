// The IDE's view of a debug session through zuvdbk32.dll: start, the image-start stop, the
// program's own int3 with its registers and stack, one instruction step, terminate.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "DbkProc.h"
#include "DbkThread.h"
#include "IdeHost.h"
#include "RegsDebuggee.h"
#include "TContext.h"

using namespace dbk;

namespace {

// Drives one debuggee from start to termination and checks state at each stop. The client and the
// sink both append their callbacks to this one list, so it shows the order across the two
// interfaces. Commands that answer deferred finish only while waitEvents is being called, so each
// is followed by a wait before its results are checked.
std::vector<std::string> gEvents;

class Client : public ide::IdeClient {
  public:
    void commandDone(const ErrInfo* r) override {
        gEvents.push_back("done " + std::to_string(r->errCode));
    }
    void procDestroyed(DbkProc*) override { gEvents.push_back("destroyed"); }
};

class Sink : public ide::IdeProcSink {
  public:
    void procExited() override { gEvents.push_back("procExited"); }
    void threadExited(int32_t) override { gEvents.push_back("threadExited"); }
    int32_t javaEntered(uint32_t, void*) override { return 1; }  // stop at the image start
};

// Gives up after 100 calls without a stop, so a debuggee that never stops fails the test instead
// of hanging it.
bool waitStop(Dbk* d) {
    for (int i = 0; i < 100; ++i)
        if (d->waitEvents(100)) return true;
    return false;
}

TEST(IdeSession, StartStopRegistersStepTerminate) {
    ide::IdeHost host;
    ASSERT_TRUE(host.load(ZUVDBK32_DLL));
    Client client;
    Sink sink;
    Dbk* d = host.init(&client, 0x20010);
    ASSERT_NE(d, nullptr);
    std::string path = std::string("Z:") + DEBUGGEE_DIR + "/regs.exe";
    for (char& c : path)
        if (c == '/') c = '\\';
    int32_t no = 0;
    ASSERT_TRUE(DbkResult(d->newProcess(&no, &sink, path.c_str(), "", nullptr, nullptr)).isOk());
    ASSERT_TRUE(waitStop(d));
    DbkProc* p = d->getProc(no);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->isActive(), 1);
    int32_t ids[4] = {}, total = 0;
    p->getThreadIds(ids, 4, &total);
    ASSERT_EQ(total, 1);
    DbkThread* t = p->getThread(ids[0]);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->hasStopReason(AT_BP), 1);

    EXPECT_FALSE(DbkResult(p->run()).isErr());
    ASSERT_TRUE(waitStop(d));
    DbkRegs* r = t->getRegContext()->regs();
    ASSERT_NE(r, nullptr);
    // The int3 has already executed, so eip is at the instruction after it.
    EXPECT_EQ(r->eip, k_regs_next);
    EXPECT_EQ(r->eax, 0x11223344u);
    EXPECT_EQ(r->edi, 0x89abcdefu);
    EXPECT_EQ(t->getRegContext()->currAddr(), k_regs_next);
    uint32_t marker = 0;
    int32_t n = 0;
    EXPECT_TRUE(DbkResult(p->readMem(r->esp, 4, &marker, &n)).isOk());
    EXPECT_EQ(n, 4);
    EXPECT_EQ(marker, 0xfeedfaceu);
    // A read of zero bytes is an error, even at an address that was just readable.
    EXPECT_EQ(DbkResult(p->readMem(r->esp, 0, &marker, &n)).errCode(), ERR_MEMORY);
    char name[96] = {};
    t->getName(name, sizeof name);
    EXPECT_NE(std::string(name).find("breakpoint exception"), std::string::npos) << name;

    // Emptied so that the "done 0" checked below can only come from this step.
    gEvents.clear();
    DbkResult step(t->instrStep());
    EXPECT_TRUE(step.isDeferred());
    ASSERT_TRUE(waitStop(d));
    EXPECT_EQ(t->hasStopReason(STEP_DONE), 1);
    EXPECT_EQ(t->getRegContext()->regs()->eip, k_regs_next_next);
    ASSERT_FALSE(gEvents.empty());
    EXPECT_EQ(gEvents.back(), "done 0");

    gEvents.clear();
    EXPECT_TRUE(DbkResult(p->terminate()).isDeferred());
    // Termination is complete once getProc no longer finds the number; p and t are not used after
    // this.
    for (int i = 0; i < 100 && d->getProc(no); ++i) d->waitEvents(100);
    EXPECT_EQ(d->getProc(no), nullptr);
    // The whole list is compared, so an extra, missing or reordered callback fails: the thread
    // ends before its process, and "destroyed" comes after the command's completion.
    const std::vector<std::string> expected = {"threadExited", "procExited", "done 0", "destroyed"};
    EXPECT_EQ(gEvents, expected);
    d->destroy(1);
}

}  // namespace
