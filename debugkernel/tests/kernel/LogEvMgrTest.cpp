// The event log: record layouts by kind, first-in-first-out order across block ends (including a
// record whose trailing length goes to the next block), freeing blocks, clearing, and memory
// running out.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <set>
#include <string>

#include "LogEvMgr.h"

using namespace dbk;

namespace {

// Heap blocks, counted; alloc fails once the budget is spent.
class CountingBlocks : public LogBlocks {
  public:
    // Refusal is tested before the budget is spent, so a budget of 0 refuses the next request and
    // the log must cope with a null handle. Handles given out go into live, which the other
    // methods and the tests check.
    Handle alloc(uint32_t bytes) override {
        if (budget == 0) return nullptr;
        --budget;
        Handle h = heap.alloc(bytes);
        live.insert(h);
        ++allocs;
        return h;
    }
    // Every access to a block's bytes goes through here, so a handle the log kept after releasing
    // it shows up as a test failure.
    uint8_t* lock(Handle h) override {
        EXPECT_TRUE(live.count(h)) << "a freed block is used";
        return heap.lock(h);
    }
    void unlock(Handle h) override { heap.unlock(h); }
    // The handle leaves live before the heap gets it back; erase returns 0 for a handle already
    // released, which is how a second release is noticed.
    void release(Handle h) override {
        EXPECT_EQ(live.erase(h), 1u) << "a block is freed twice";
        heap.release(h);
    }
    HeapLogBlocks heap;
    // Handles allocated and not yet released. Its size is compared with the log's own blockCount,
    // so a leaked block cannot hide behind a correct count.
    std::set<Handle> live;
    int allocs = 0;
    // Allocations still allowed. The default is high enough never to matter here; a test lowers it
    // to make alloc fail at a chosen moment.
    int budget = 1 << 30;
};

// Room for the largest record, 280 bytes. The 0xAB fill marks bytes that getEvent did not write,
// so each read needs a fresh Buf if untouchedFrom is to mean anything.
struct Buf {
    uint8_t b[280];
    Buf() { std::memset(b, 0xAB, sizeof b); }
    const DbkEventRec& rec() const { return *reinterpret_cast<const DbkEventRec*>(b); }
    // The bytes behind the stored length are never written.
    bool untouchedFrom(size_t n) const {
        // With n equal to 280 the loop does not run and the answer is true, which suits the
        // module-load record that fills the buffer; with n equal to 0 the whole buffer must still
        // hold the fill.
        for (size_t i = n; i < sizeof b; ++i)
            if (b[i] != 0xAB) return false;
        return true;
    }
};

}  // namespace

// Adds one record of each layout and reads them all back. The length column is how many bytes
// getEvent must write: a 16-byte head plus 16 bytes of message, 256 of text, or 264 for a module's
// name, symbol flag and base. Process start and end take 276, four bytes more than other texts.
TEST(LogEvMgr, EachKindComesOutWithItsLayoutInOrder) {
    CountingBlocks blocks;
    LogEvMgr log(blocks);
    std::string longText(300, 'x');
    ASSERT_TRUE(log.addText(DBKEV_PROC_START, 1, 10, "C:\\prog\\main.exe"));
    ASSERT_TRUE(log.addModuleLoad(2, 10, "KERNEL32.DLL", 1, 0x7b600000));
    ASSERT_TRUE(log.addText(DBKEV_DEBUG_STRING, 3, 11, longText.c_str()));
    ASSERT_TRUE(log.addMessage(DBKEV_MSG_SENT, 4, 12, 0x10024, 0x4A, 0x1234, 0xDEADBEEF));
    ASSERT_TRUE(log.addMessage(DBKEV_MSG_POSTED, 5, 12, 0x10024, 0x400, 7, 8));
    ASSERT_TRUE(log.addText(DBKEV_MODULE_UNLOAD, 6, 10, "dbkdll.dll"));
    ASSERT_TRUE(log.addText(DBKEV_JAVA_OUT2, 7, 13, "err"));
    ASSERT_TRUE(log.addText(DBKEV_PROC_END, 8, 10, "Attached/Spawned Process 0x2A"));
    const struct {
        uint32_t kind;
        uint32_t tid;
        size_t length;
    } want[] = {{DBKEV_PROC_START, 10, 276}, {DBKEV_MODULE_LOAD, 10, 280},
                {DBKEV_DEBUG_STRING, 11, 272}, {DBKEV_MSG_SENT, 12, 32},
                {DBKEV_MSG_POSTED, 12, 32}, {DBKEV_MODULE_UNLOAD, 10, 272},
                {DBKEV_JAVA_OUT2, 13, 272}, {DBKEV_PROC_END, 10, 276}};
    Buf got[8];
    for (int i = 0; i < 8; ++i) {
        ASSERT_EQ(log.getEvent(got[i].b), 1) << i;
        const DbkEventRec& r = got[i].rec();
        // The size field says 280 for every kind, even when only 32 bytes were written, so a
        // reader cannot take the layout's length from it.
        EXPECT_EQ(r.size, 280u);
        EXPECT_EQ(r.kind, want[i].kind);
        EXPECT_EQ(r.seqNo, i + 1);
        EXPECT_EQ(r.threadId, want[i].tid);
        EXPECT_TRUE(got[i].untouchedFrom(want[i].length)) << i;
        // The last byte of the layout must have been written. For a short text such as "err" this
        // means the whole 256-byte field is filled and not just the characters up to the
        // terminator.
        if (want[i].length < 280) {
            EXPECT_NE(got[i].b[want[i].length - 1], 0xAB);
        }
    }
    EXPECT_STREQ(got[0].rec().body.text, "C:\\prog\\main.exe");
    EXPECT_STREQ(got[1].rec().body.module.name, "KERNEL32.DLL");
    EXPECT_EQ(got[1].rec().body.module.hasSymbols, 1);
    EXPECT_EQ(got[1].rec().body.module.base, 0x7b600000u);
    EXPECT_EQ(std::string(got[2].rec().body.text), std::string(255, 'x'));  // cut to 255
    EXPECT_EQ(got[3].rec().body.msg.hwnd, 0x10024u);
    EXPECT_EQ(got[3].rec().body.msg.message, 0x4Au);
    EXPECT_EQ(got[3].rec().body.msg.wParam, 0x1234u);
    EXPECT_EQ(got[3].rec().body.msg.lParam, 0xDEADBEEFu);
    EXPECT_STREQ(got[5].rec().body.text, "dbkdll.dll");
    EXPECT_STREQ(got[7].rec().body.text, "Attached/Spawned Process 0x2A");
    // Reading an empty log returns 0 and leaves the caller's buffer alone.
    Buf none;
    EXPECT_EQ(log.getEvent(none.b), 0);
    EXPECT_TRUE(none.untouchedFrom(0));
}

// Block sizes that end a block at each piece of a 272-byte record written behind k 32-byte ones:
// its leading length, its bytes, or only its trailing length go to the next block.
TEST(LogEvMgr, ARecordSplitAtEachPieceIsReadBackWholeAndTheNextFollows) {
    // A stored record has a 2-byte length on both sides, so a message takes 36 bytes and the text
    // record below takes 276.
    const uint32_t msg = 2 + 32 + 2;
    // Bytes left in the first block when the text record arrives. With 1 the leading length does
    // not fit, with 100 the record's bytes do not, with 274 (2 + 272) the block is exactly full
    // before the trailing length, and with 275 one spare byte is too little for it.
    for (uint32_t room : {1u, 100u, 274u, 275u}) {
        SCOPED_TRACE(room);
        CountingBlocks blocks;
        // Picks enough messages that the space behind the header is at least 284 bytes, the
        // largest record with its two lengths. For room 1, k is (284 - 1 + 35) / 36 = 8, giving 8
        // * 36 + 1 = 289; for room 274 a single message gives 310.
        uint32_t k = room >= 284 - msg ? 1 : (284 - room + msg - 1) / msg;
        LogEvMgr log(blocks, LogEvMgr::kHeader + k * msg + room);
        for (uint32_t i = 0; i < k; ++i)
            ASSERT_TRUE(log.addMessage(DBKEV_MSG_SENT, int32_t(i + 1), 1, 0, 0, 0, 0));
        // Confirms that the messages alone stay in the first block, so the split happens in the
        // text record as intended.
        EXPECT_EQ(log.blockCount(), 1);
        ASSERT_TRUE(log.addText(DBKEV_DEBUG_STRING, 100, 1, "split"));
        // This record follows the split one, so it is found only if reading steps over the
        // trailing length in the next block correctly.
        ASSERT_TRUE(log.addMessage(DBKEV_MSG_POSTED, 101, 1, 1, 2, 3, 4));
        EXPECT_GE(log.blockCount(), 2);
        Buf b;
        for (uint32_t i = 0; i < k; ++i) {
            ASSERT_EQ(log.getEvent(b.b), 1);
            EXPECT_EQ(b.rec().seqNo, int32_t(i + 1));
        }
        ASSERT_EQ(log.getEvent(b.b), 1);
        EXPECT_EQ(b.rec().seqNo, 100);
        EXPECT_STREQ(b.rec().body.text, "split");
        ASSERT_EQ(log.getEvent(b.b), 1);
        EXPECT_EQ(b.rec().seqNo, 101);
        EXPECT_EQ(b.rec().body.msg.lParam, 4u);
        EXPECT_EQ(log.blockCount(), 1);  // the first block was freed when the reading left it
        EXPECT_EQ(blocks.live.size(), 1u);
        EXPECT_EQ(log.getEvent(b.b), 0);
    }
}

// Each round adds seven records and reads five, so the backlog grows by two and reaches 400 after
// 200 rounds. The deque holds the expected order.
TEST(LogEvMgr, ManyRecordsInterleavedWithReadsKeepOrderAndFreeBlocks) {
    CountingBlocks blocks;
    LogEvMgr log(blocks);
    std::deque<int32_t> model;
    int32_t seq = 0;
    for (int round = 0; round < 200; ++round) {
        for (int i = 0; i < 7; ++i) {
            ++seq;
            // Every third record is a message, so 36-byte and 276-byte entries mix and block ends
            // fall at varying places. Both kinds carry seq in their body, which lets the reads
            // check the content as well as the head.
            bool ok = seq % 3 ? log.addText(DBKEV_DEBUG_STRING, seq, 1, std::to_string(seq).c_str())
                              : log.addMessage(DBKEV_MSG_POSTED, seq, 1, 0, 0, uint32_t(seq), 0);
            ASSERT_TRUE(ok);
            model.push_back(seq);
        }
        for (int i = 0; i < 5; ++i) {
            Buf b;
            ASSERT_EQ(log.getEvent(b.b), 1);
            EXPECT_EQ(b.rec().seqNo, model.front());
            if (b.rec().kind == DBKEV_DEBUG_STRING)
                EXPECT_EQ(std::string(b.rec().body.text), std::to_string(model.front()));
            else
                EXPECT_EQ(b.rec().body.msg.wParam, uint32_t(model.front()));
            model.pop_front();
        }
    }
    EXPECT_EQ(log.nextNumber(), 200 * 7 + 1);  // never empty in between
    EXPECT_GT(log.blockCount(), 20);
    Buf b;
    // Draining the backlog must release blocks as it goes: more than twenty shrink to the one the
    // log keeps.
    while (log.getEvent(b.b)) {
        EXPECT_EQ(b.rec().seqNo, model.front());
        model.pop_front();
    }
    EXPECT_TRUE(model.empty());
    EXPECT_EQ(log.blockCount(), 1);
    EXPECT_EQ(blocks.live.size(), 1u);
}

TEST(LogEvMgr, ClearFreesEveryBlockAndNumbersStartAgain) {
    CountingBlocks blocks;
    {
        LogEvMgr log(blocks);
        // The sequence numbers passed here run from 0 to 39, yet nextNumber gives 41: the log
        // counts its records itself and does not use the caller's number.
        for (int i = 0; i < 40; ++i) ASSERT_TRUE(log.addText(DBKEV_DEBUG_STRING, i, 1, "x"));
        EXPECT_EQ(log.nextNumber(), 41);
        EXPECT_GT(blocks.live.size(), 2u);
        log.clear();
        EXPECT_EQ(blocks.live.size(), 1u);
        EXPECT_TRUE(log.empty());
        Buf b;
        EXPECT_EQ(log.getEvent(b.b), 0);
        ASSERT_TRUE(log.addText(DBKEV_DEBUG_STRING, 99, 1, "again"));
        EXPECT_EQ(log.nextNumber(), 2);  // the record got number 1
        ASSERT_EQ(log.getEvent(b.b), 1);
        EXPECT_STREQ(b.rec().body.text, "again");
    }
    EXPECT_TRUE(blocks.live.empty());  // the log frees its blocks with the process
}

TEST(LogEvMgr, RunningOutOfMemoryLosesOnlyTheRecordThatDidNotFit) {
    CountingBlocks blocks;
    LogEvMgr log(blocks);
    // The budget is cut after construction, so the log can still fill whatever space it already
    // has before an add needs a new block and fails.
    blocks.budget = 0;
    int32_t n = 0;
    // n is raised before each attempt, so it ends as the number of the refused record. If the 15th
    // add failed, 1 to 14 would be stored and lost would be 15.
    while (log.addText(DBKEV_DEBUG_STRING, ++n, 1, "kept")) {
    }
    int32_t lost = n;
    blocks.budget = 10;
    ASSERT_TRUE(log.addText(DBKEV_DEBUG_STRING, ++n, 1, "after"));
    Buf b;
    for (int32_t i = 1; i < lost; ++i) {
        ASSERT_EQ(log.getEvent(b.b), 1);
        EXPECT_EQ(b.rec().seqNo, i);
        EXPECT_STREQ(b.rec().body.text, "kept");
    }
    // The record after the gap must follow directly: a failed add may leave no partial entry
    // behind that reading would trip over.
    ASSERT_EQ(log.getEvent(b.b), 1);
    EXPECT_EQ(b.rec().seqNo, lost + 1);
    EXPECT_EQ(log.getEvent(b.b), 0);
}
