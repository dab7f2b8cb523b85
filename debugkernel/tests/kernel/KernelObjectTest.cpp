// The hidden window's procedure: queued messages and the hook reports.
#include <gtest/gtest.h>

#include <cstring>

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
