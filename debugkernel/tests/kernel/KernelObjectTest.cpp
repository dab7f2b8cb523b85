// The hidden window's procedure: queued messages and the hook reports.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "EventRecord.h"
#include "KernelFixtures.h"

using namespace dbk;
using namespace dbktest;

namespace {

TEST(SynchWindow, HookReportsAreSizeChecked) {
    IDbk k{nullptr, GetModuleHandleA(nullptr)};
    IDbk::setInstance(&k);
    auto* p = new TestProc(&k, k.nextProcNo(), GetCurrentProcessId());
    k.appendProcess(p);
    uint32_t rec[7] = {GetCurrentProcessId(), 1, 2, 1, WM_PAINT, 0, 0};
    const struct {
        uint32_t size;
        bool withData;
        LRESULT answer;
    } cases[] = {{28, true, 1}, {27, true, 0}, {0, true, 0}, {28, false, 0}, {40, true, 1}};
    for (auto& c : cases) {
        uint32_t big[10] = {};
        std::memcpy(big, rec, sizeof rec);
        COPYDATASTRUCT cds{0, c.size, c.withData ? big : nullptr};
        EXPECT_EQ(SendMessageA(k.window(), WM_COPYDATA, 0, LPARAM(&cds)), c.answer) << c.size;
    }
    rec[0] = 999999;  // no process of ours
    COPYDATASTRUCT cds{0, 28, rec};
    EXPECT_EQ(SendMessageA(k.window(), WM_COPYDATA, 0, LPARAM(&cds)), 0);
    IDbk::setInstance(nullptr);
}

TEST(SynchWindow, QuietMessageAndOthers) {
    IDbk k{nullptr, GetModuleHandleA(nullptr)};
    IDbk::setInstance(&k);
    EXPECT_EQ(SendMessageA(k.window(), DBK_MSG_QUIET, 0, 0), 0);
    EXPECT_EQ(SendMessageA(k.window(), WM_NULL, 0, 0), 0);
    IDbk::setInstance(nullptr);
}

}  // namespace

namespace {

// An advance handler that, while it runs, receives a hook report and pumps the message queue,
// as an IDE callback may; it records the order in which the handlers run.
class Pumper : public EvHndlr {
  public:
    Pumper(IProc* p, std::vector<int>& order, int id)
        : EvHndlr(HK_DEFAULT, p, false), order(order), id(id) {
        mask = EV_ADVANCE;
    }
    int handleEvent() override {
        order.push_back(id);
        if (next) {
            uint32_t rec[7] = {GetCurrentProcessId(), 1, 2, 1, WM_PAINT, 0, 0};
            COPYDATASTRUCT cds{0, sizeof rec, rec};
            SendMessageA(proc->dbk->window(), WM_COPYDATA, 0, LPARAM(&cds));
            postAdvanceMessage(next);
            MSG m;
            while (PeekMessageA(&m, proc->dbk->window(), 0, 0, PM_REMOVE)) DispatchMessageA(&m);
        }
        order.push_back(-id);
        return 1;
    }
    void cancel() override {}
    int start(DbkResult*) override { return 1; }
    void postAdvanceMessage(EvHndlr* h) {
        auto* copy = new EventRecord;
        copy->advanceHndlr = h;
        copy->proc = proc;
        PostMessageA(proc->dbk->window(), DBK_EV_ADVANCE, WPARAM(copy),
                     LPARAM(proc->dbk->evThread()));
    }
    std::vector<int>& order;
    int id;
    EvHndlr* next = nullptr;
};

TEST(SynchWindow, EventsArrivingDuringAHandlerWaitForIt) {
    IDbk k{nullptr, GetModuleHandleA(nullptr)};
    IDbk::setInstance(&k);
    auto* p = new TestProc(&k, k.nextProcNo(), GetCurrentProcessId());
    k.appendProcess(p);
    std::vector<int> order;
    Pumper outer(p, order, 1), inner(p, order, 2);
    outer.next = &inner;
    outer.postAdvanceMessage(&outer);
    MSG m;
    while (PeekMessageA(&m, k.window(), 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    // The inner event is handled after the outer one, not inside it, even though a hook report
    // was handled in between.
    EXPECT_EQ(order, (std::vector<int>{1, -1, 2, -2}));
    IDbk::setInstance(nullptr);
}

}  // namespace
