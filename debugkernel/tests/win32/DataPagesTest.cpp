// Data watches over a fake memory: protections per page, the fault and step protocol, value
// checks of write watches, and a watch that keeps firing after it stopped the thread.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "DataPages.h"

using namespace dbk;

namespace {

constexpr uint32_t kRW = 0x04;  // PAGE_READWRITE

class Memory : public DataPageHost {
  public:
    bool protect(uint32_t page, uint32_t prot, uint32_t* old) override {
        ++protects;
        auto it = prot_.find(page);
        *old = it == prot_.end() ? kRW : it->second;
        prot_[page] = prot;
        return true;
    }
    bool read(uint32_t a, void* buf, uint32_t n) override {
        for (uint32_t i = 0; i < n; ++i) static_cast<uint8_t*>(buf)[i] = bytes[a + i];
        return true;
    }
    uint32_t protection(uint32_t page) const {
        auto it = prot_.find(page);
        return it == prot_.end() ? kRW : it->second;
    }
    std::map<uint32_t, uint8_t> bytes;
    int protects = 0;

  private:
    std::map<uint32_t, uint32_t> prot_;
};

struct Asked {
    DataWatch* watch;
    uint32_t hitAddress;
    int32_t write;
    uint32_t instruction;
};

struct Ide {
    std::vector<Asked> asked;
    bool stop = true;
    static bool hit(void* self, DataWatch* w, uint32_t instruction, void*) {
        auto* ide = static_cast<Ide*>(self);
        ide->asked.push_back({w, w->hitAddress, w->hitWrite, instruction});
        return ide->stop;
    }
};

}  // namespace

TEST(DataPages, ProtectionFollowsTheKindsOfTheWatchesOnEachPage) {
    Memory mem;
    DataPages pages;
    DataWatch straddle{0x402FFE, 4, 1};  // a write watch over a page boundary
    ASSERT_TRUE(pages.add(mem, &straddle));
    EXPECT_FALSE(pages.add(mem, &straddle));  // already armed
    EXPECT_EQ(mem.protection(0x402000), DataPages::kReadOnly);
    EXPECT_EQ(mem.protection(0x403000), DataPages::kReadOnly);
    ASSERT_EQ(pages.pages().size(), 2u);
    EXPECT_EQ(pages.find(0x402000)->frags[0].length, 2u);
    EXPECT_EQ(pages.find(0x403000)->frags[0].start, 0x403000u);
    DataWatch access{0x403100, 4, 0};
    ASSERT_TRUE(pages.add(mem, &access));
    EXPECT_EQ(mem.protection(0x403000), DataPages::kNoAccess);
    EXPECT_TRUE(pages.remove(mem, &straddle));
    EXPECT_EQ(mem.protection(0x402000), kRW);  // its only watch is gone
    EXPECT_EQ(mem.protection(0x403000), DataPages::kNoAccess);
    EXPECT_FALSE(pages.remove(mem, &straddle));
    EXPECT_TRUE(pages.remove(mem, &access));
    EXPECT_EQ(mem.protection(0x403000), kRW);
    EXPECT_TRUE(pages.pages().empty());
    EXPECT_EQ(pages.watchCount(), 0);
}

// Faults on one page holding a 4-byte write watch at 0x405010 and an access watch at 0x405100.
TEST(DataPages, EachFaultAsksTheWatchesItTouches) {
    const struct {
        uint32_t fault;
        bool write;
        bool changes;  // the instruction changes the write-watched bytes
        int askedBefore;  // watches asked before the instruction runs
        int askedAfter;   // after it ran
    } cases[] = {
        {0x405010, true, true, 1, 0},    // a write of the write-watched word
        {0x405012, true, false, 1, 0},   // a write inside it, however the value ends
        {0x405010, false, false, 0, 0},  // a read of it: only the value check
        {0x405010, false, true, 0, 1},   // a read-modify instruction that changed it
        {0x405100, false, false, 1, 0},  // a read of the access-watched word
        {0x405200, false, false, 0, 0},  // an unwatched word on the page: no question
        {0x405200, true, false, 0, 0},
    };
    for (auto c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.fault << " write " << c.write);
        Memory mem;
        for (uint32_t a = 0x405000; a < 0x406000; ++a) mem.bytes[a] = uint8_t(a);
        DataPages pages;
        DataWatch w{0x405010, 4, 1}, acc{0x405100, 4, 0};
        ASSERT_TRUE(pages.add(mem, &w));
        ASSERT_TRUE(pages.add(mem, &acc));
        Ide ide;
        ide.stop = false;
        EXPECT_FALSE(pages.beginFault(mem, 0x407000, c.write, 0x401234, nullptr));
        ASSERT_TRUE(pages.beginFault(mem, c.fault, c.write, 0x401234, nullptr));
        EXPECT_EQ(mem.protection(0x405000), kRW);  // open while the instruction runs
        EXPECT_FALSE(pages.onFault(mem, &Ide::hit, &ide));
        EXPECT_EQ(int(ide.asked.size()), c.askedBefore);
        for (const Asked& a : ide.asked) {
            EXPECT_EQ(a.hitAddress, c.fault);
            EXPECT_EQ(a.write, c.write ? 1 : 0);
            EXPECT_EQ(a.instruction, 0x401234u);
        }
        if (c.changes) mem.bytes[0x405011] ^= 0x40;
        ide.asked.clear();
        EXPECT_FALSE(pages.onStepDone(mem, &Ide::hit, &ide));
        EXPECT_EQ(int(ide.asked.size()), c.askedAfter);
        if (c.askedAfter) {
            EXPECT_EQ(ide.asked[0].watch, &w);
        }
        EXPECT_EQ(mem.protection(0x405000), DataPages::kNoAccess);
        EXPECT_FALSE(pages.faultPending());
        EXPECT_EQ(w.hitAddress, 0u);
    }
}

// A write watch on a loop's counter stops three writes in a row: after each stop the page is
// protected again when the instruction has run, so the next write faults again.
TEST(DataPages, AWatchThatStoppedTheThreadFiresAgainAfterTheResume) {
    Memory mem;
    DataPages pages;
    DataWatch counter{0x408020, 4, 1};
    ASSERT_TRUE(pages.add(mem, &counter));
    Ide ide;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(mem.protection(0x408000), DataPages::kReadOnly);
        ASSERT_TRUE(pages.beginFault(mem, 0x408020, true, 0x401500, &ide));
        EXPECT_TRUE(pages.onFault(mem, &Ide::hit, &ide));  // the IDE stops the thread
        EXPECT_TRUE(pages.faultPending());
        EXPECT_EQ(pages.faultInstruction(), 0x401500u);
        EXPECT_EQ(pages.faultThread(), &ide);
        // The resume steps the faulting instruction with the page open.
        mem.bytes[0x408020] = uint8_t(i + 1);
        EXPECT_FALSE(pages.onStepDone(mem, &Ide::hit, &ide));
    }
    EXPECT_EQ(ide.asked.size(), 3u);
    EXPECT_EQ(mem.protection(0x408000), DataPages::kReadOnly);
}

TEST(DataPages, RemovingTheWatchOfAFaultInProgressForgetsTheFault) {
    Memory mem;
    DataPages pages;
    DataWatch w{0x409000, 8, 0};
    ASSERT_TRUE(pages.add(mem, &w));
    ASSERT_TRUE(pages.beginFault(mem, 0x409004, false, 0x401000, nullptr));
    ASSERT_TRUE(pages.remove(mem, &w));
    EXPECT_FALSE(pages.faultPending());
    Ide ide;
    EXPECT_FALSE(pages.onStepDone(mem, &Ide::hit, &ide));
    EXPECT_EQ(mem.protection(0x409000), kRW);
}
