// The kernel object's table, slot by slot, through the loaded library.
#include <gtest/gtest.h>
#include <windows.h>

#include "IdeHost.h"
#include "SlotCall.h"

using namespace dbk;

namespace {

// Loads the kernel library through a host, takes the kernel object from init as an untyped pointer
// and calls its table by slot number. With no interface type in between, each call has to spell
// out the slot's argument and return types itself. The last call deletes the object, so k must not
// be used after it.
TEST(SlotProbe, KernelObjectSlotsReachTheirOperations) {
    ide::IdeHost host;
    ASSERT_TRUE(host.load(ZUVDBK32_DLL));
    ide::IdeClient client;
    void* k = host.init(&client, kDbkInterfaceVersion);
    ASSERT_NE(k, nullptr);

    int32_t no = -1;
    DbkResult r0(callSlot<uint32_t>(k, 0, &no, (void*)nullptr, "Z:\\missing\\x.exe",
                                    (const char*)nullptr, (const char*)nullptr,
                                    (const char*)nullptr));
    EXPECT_EQ(r0.errCode(), ERR_OPEN);
    EXPECT_EQ(no, 0);
    int32_t total = 5;
    EXPECT_EQ(callSlot<uint32_t>(k, 3, (int32_t*)nullptr, 0, &total), 0u);
    EXPECT_EQ(total, 5);
    EXPECT_EQ(DbkResult(callSlot<uint32_t>(k, 2, 42)).errCode(), ERR_NO_SUCH);
    EXPECT_EQ(callSlot<void*>(k, 4, 42), nullptr);
    ErrInfo e;
    e.status = 9;
    EXPECT_EQ(callSlot<int32_t>(k, 5, &e), 0);
    EXPECT_EQ(e.status, 0u);
    char buf[8];
    EXPECT_EQ(
        callSlot<int32_t>(k, 7, "1+1", buf, 8, (void*)0, (void*)0, (void*)0, (void*)0, (void*)0),
        -1);
    DbkOption o{20, 1, 0, 0, 0};
    EXPECT_EQ(callSlot<uint32_t>(k, 8, &o), 0u);
    EXPECT_EQ(o.value, 1u);
    DbkOption set{20, 1, 0, 0, 0};
    EXPECT_EQ(callSlot<int32_t>(k, 9, &set), 1);
    // The same o is read again: it holds 1 from the first read, so a slot 8 that left it alone
    // would fail here.
    callSlot<uint32_t>(k, 8, &o);
    EXPECT_EQ(o.value, 0u);
    DWORD t0 = GetTickCount();
    EXPECT_EQ(callSlot<int32_t>(k, 10, 100u), 0);
    // The bound is half the wait because GetTickCount advances in coarse steps.
    EXPECT_GE(GetTickCount() - t0, 50u);
    callSlot<void>(k, 6, 1u);  // deleting destructor
    EXPECT_EQ(ownSynchWindow(), nullptr);
}

}  // namespace
