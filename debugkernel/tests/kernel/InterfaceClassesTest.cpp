// The common process, thread, inspector, symbol-table and disassembler implementations, reached
// through the raw slots of the IDE's tables.
#include <gtest/gtest.h>

#include <string>

#include "KernelFixtures.h"
#include "SlotCall.h"

using namespace dbk;
using namespace dbktest;

namespace {

// Checks the kernel's common classes by calling numbered slots of their interface tables and
// comparing the answers with the state of the objects behind them. Each test gets a kernel and one
// process with pid 1234, which SetUp registers; threads, symbol tables and inspectors are added
// where needed. The slot number and the argument types given to callSlot are not checked against
// the interface by the compiler, so a changed table order shows up here as a wrong answer or a
// crash. Several tests also call the C++ methods directly to compare both ways in.
class Classes : public ::testing::Test {
  protected:
    IDbk k{nullptr, GetModuleHandleA(nullptr)};
    TestProc* p = new TestProc(&k, k.nextProcNo(), 1234);
    void SetUp() override { k.appendProcess(p); }
    // Returning DbkProc* does the conversion to that base. A TestProc pointer turned straight into
    // void* would skip it and might not point at the table the slots are counted in.
    DbkProc* view() { return p; }
};

TEST_F(Classes, ProcessSlotsReachTheirOperations) {
    p->kind = PK_WIN32_CONSOLE;
    p->active = 1;
    void* v = view();
    EXPECT_EQ(callSlot<int32_t>(v, 0), PK_WIN32_CONSOLE);
    EXPECT_EQ(callSlot<int32_t>(v, 1), 1);
    EXPECT_EQ(callSlot<int32_t>(v, 2), p->number);
    for (uint32_t os : {10u, 11u, 12u}) p->addThread(new TestThread(&k, p, os));
    int32_t ids[3] = {0, 0, 0}, total = 0;
    // Room for one id is offered while three threads exist: total reports all 3, and the zeros in
    // the rest of ids show that nothing was written past the room given.
    EXPECT_EQ(callSlot<uint32_t>(v, 5, ids, 1, &total), 0u);
    EXPECT_EQ(total, 3);
    EXPECT_EQ(ids[0], p->firstThread->getId());
    EXPECT_EQ(ids[1], 0);  // only count numbers are copied
    IThread* second = static_cast<IThread*>(p->threads.after(p->firstThread));
    EXPECT_EQ(callSlot<DbkThread*>(v, 6, second->getId()), second);
    EXPECT_NE(callSlot<DbkDisasm*>(v, 21), nullptr);
    DbkOption o{20, 7, 0, 0, 0};
    EXPECT_EQ(callSlot<uint32_t>(v, 24, &o), 0u);
    EXPECT_EQ(o.value, 127999u);
    // The setter's effect is checked in the process's own field, so the slot and the option number
    // are tested together.
    DbkOption s{20, 3, 1, 0, 0};
    EXPECT_EQ(callSlot<int32_t>(v, 25, &s), 1);
    EXPECT_EQ(p->opts.stopOnUnload, 1u);
    p->addSymTab(new TestSymTab(p, ISymTab::WIN32_TABLE, "KERNEL32.DLL", 4));
    EXPECT_EQ(callSlot<uint32_t>(v, 26, ids, 3, &total), 0u);
    EXPECT_EQ(total, 1);
    EXPECT_EQ(ids[0], 4);
    EXPECT_NE(callSlot<DbkSymTab*>(v, 27, 4), nullptr);
    EXPECT_EQ(callSlot<int32_t>(v, 37, "a", "b"), 0);
    EXPECT_EQ(callSlot<uint32_t>(v, 46), 1234u);
}

TEST_F(Classes, ThreadSlotsAndSuspendSettings) {
    auto* t = new TestThread(&k, p, 77);
    p->addThread(t);
    t->setDescription("Breakpoint at 0x00401000");
    void* v = static_cast<DbkThread*>(t);
    EXPECT_EQ(callSlot<uint32_t>(v, 0), 0u);
    EXPECT_EQ(callSlot<int32_t>(v, 1), RUNNABLE);
    EXPECT_EQ(callSlot<int32_t>(v, 2), t->number);
    // Eleven bytes hold ten characters and the terminator. The description is cut after
    // "Breakpoint", and the answer 10 does not count the terminator.
    char name[11];
    EXPECT_EQ(callSlot<int32_t>(v, 5, name, 11), 10);
    EXPECT_STREQ(name, "Breakpoint");
    EXPECT_EQ(callSlot<DbkProc*>(v, 7), static_cast<DbkProc*>(p));
    EXPECT_EQ(callSlot<uint32_t>(v, 8), 0u);
    EXPECT_EQ(callSlot<TContext*>(v, 15), static_cast<TContext*>(&t->ctx));
    EXPECT_NE(callSlot<DbkDisasm*>(v, 16), nullptr);
    EXPECT_EQ(callSlot<uint32_t>(v, 31), 77u);

    struct Sink : DbkThreadClntOps {
        std::vector<int32_t> ev;
        void threadEvent(int32_t kind) override { ev.push_back(kind); }
        int32_t stopOnException() override { return 0; }
    };
    struct ProcSink : DbkProcClntOps {
        void procExited() override {}
        void threadExited(int32_t) override {}
        DbkThreadClntOps* threadCreated(int32_t) override { return nullptr; }
        int32_t javaEntered(uint32_t, void*) override { return 0; }
        int32_t addrToName(AddrValue, uint32_t, uint32_t, uint32_t) override { return 0; }
        void symTabChanged(int32_t, int32_t) override {}
        int32_t wantClassBreakpoints(int32_t, int32_t, const char*, int32_t) override { return 0; }
    } procSink;
    Sink sink;
    t->sink = &sink;
    p->sink = &procSink;
    t->changeSuspendSetting(SUSPENDED);
    EXPECT_EQ(t->runState, STOPPED);
    EXPECT_EQ(t->stopReasons, uint32_t(UNKNOWN));
    // Set by hand to stand for a stop the IDE has been told about. Resuming then sends
    // TE_RUNS_AGAIN and clears the flag, which is why the second NOT_SUSPENDED below sends
    // nothing.
    t->stopReported = 1;
    t->changeSuspendSetting(NOT_SUSPENDED);
    EXPECT_EQ(t->runState, RUNNABLE);
    EXPECT_EQ(t->stopReasons, uint32_t(NOT_STOPPED));
    EXPECT_STREQ(t->description, "");
    EXPECT_EQ(sink.ev, std::vector<int32_t>{TE_RUNS_AGAIN});
    EXPECT_EQ(t->stopReported, 0);
    t->changeSuspendSetting(NOT_SUSPENDED);  // not reported: no second notice
    EXPECT_EQ(sink.ev.size(), 1u);
    // The slot just stores the setting, unlike changeSuspendSetting, which also moves the run
    // state and the stop reasons.
    callSlot<void>(v, 32, int32_t(EVENT_SYMPATHY));
    EXPECT_EQ(t->suspendSetting, EVENT_SYMPATHY);
    EXPECT_EQ(t->runState, RUNNABLE);  // storing the setting changes nothing else
    p->sink = nullptr;
}

TEST_F(Classes, DestroySlotsDeleteTheirObjects) {
    bool procGone = false, threadGone = false;
    // This process is not appended to the kernel and its thread is not added to it, so the destroy
    // slots are what deletes them. The thread goes first because it was made for this process.
    auto* other = new TestProc(&k, 99);
    other->gone = &procGone;
    auto* t = new TestThread(&k, other, 3);
    t->gone = &threadGone;
    callSlot<void>(static_cast<DbkThread*>(t), 37, 1u);
    EXPECT_TRUE(threadGone);
    callSlot<void>(static_cast<DbkProc*>(other), 51, 1u);
    EXPECT_TRUE(procGone);
}

TEST_F(Classes, GetThreadFindsAJavaThreadThroughItsNativeThread) {
    auto* native = new TestThread(&k, p, 1);
    auto* java = new TestThread(&k, p, 0);
    // The Java thread is not in the process's list and can be found just through this link. For
    // the same reason the test deletes it itself at the end.
    native->java = java;
    p->addThread(native);
    EXPECT_EQ(p->getThread(java->getId()), static_cast<DbkThread*>(java));
    EXPECT_EQ(p->getThread(-5), nullptr);
    delete java;
}

TEST_F(Classes, RemovingThreadsKeepsTheFirstThreadRight) {
    auto* a = new TestThread(&k, p, 1);
    auto* b = new TestThread(&k, p, 2);
    p->addThread(a);
    p->addThread(b);
    EXPECT_EQ(p->firstThread, a);
    EXPECT_EQ(p->findThreadByOsId(2), b);
    auto* insp = new TestInspect(a, p);
    p->removeThread(a);
    // The first thread becomes null although b is still listed: the role does not pass on to the
    // next thread.
    EXPECT_EQ(p->firstThread, nullptr);
    EXPECT_EQ(p->threadCount, 1);
    // An inspector outlives the removal of its thread. It is marked stale and stays in the
    // process's list until destroy takes it out.
    EXPECT_EQ(insp->stale, 1);
    p->removeThread(b);
    EXPECT_EQ(p->threadCount, 0);
    insp->destroy(1);
    EXPECT_TRUE(p->inspectors.empty());
}

TEST_F(Classes, ExceptionRangeOption) {
    uint32_t pairs[4] = {0xC0000005, 0xC0000005, 0xE0000000, 0xE00000FF};
    // The fourth field counts pairs, not words: 2 stands for the four words above. The fifth is
    // the address of the list, again in 32 bits.
    DbkOption set{20, 5, 0, 2, uint32_t(uintptr_t(pairs))};
    EXPECT_EQ(p->setProcOption(&set), 1);
    pairs[0] = 0;  // the process keeps its own copy
    uint32_t out[4] = {};
    // On reading, the fourth field is the room in pairs, while value returns how many are stored.
    // Room for 1 with 2 stored fills out[0] and out[1] and leaves out[2] at 0.
    DbkOption get{20, 5, 0, 1, uint32_t(uintptr_t(out))};
    EXPECT_TRUE(DbkResult(p->getProcOption(&get)).isOk());
    EXPECT_EQ(get.value, 2u);
    EXPECT_EQ(out[0], 0xC0000005u);
    EXPECT_EQ(out[2], 0u);  // capacity 1: one pair copied

    DbkOption countWithoutPairs{20, 5, 0, 3, 0};
    EXPECT_EQ(p->setProcOption(&countWithoutPairs), 0);
    // No room and no buffer is a valid way to ask just for the count.
    DbkOption again{20, 5, 0, 0, 0};
    p->getProcOption(&again);
    EXPECT_EQ(again.value, 2u);  // refused: the old list stays

    // A count of 0 with a null address is accepted and empties the list, whereas the count of 3
    // without an address was refused.
    DbkOption clear{20, 5, 0, 0, 0};
    EXPECT_EQ(p->setProcOption(&clear), 1);
    p->getProcOption(&again);
    EXPECT_EQ(again.value, 0u);

    // Options 1 and 2 exist at the kernel level, but a process refuses them like the unknown
    // numbers.
    for (uint32_t bad : {0u, 1u, 2u, 9u}) {
        DbkOption o{20, bad, 0, 0, 0};
        EXPECT_EQ(p->setProcOption(&o), 0) << bad;
        EXPECT_EQ(DbkResult(p->getProcOption(&o)).errCode(), ERR_OPTION) << bad;
    }
    DbkOption wrongTag{21, 3, 1, 0, 0};
    EXPECT_EQ(p->setProcOption(&wrongTag), 0);
    EXPECT_EQ(p->opts.stopOnUnload, 0u);
}

TEST_F(Classes, SymbolTableViewAndList) {
    struct Sink : DbkProcClntOps {
        std::vector<int32_t> ev;
        void procExited() override {}
        void threadExited(int32_t) override {}
        DbkThreadClntOps* threadCreated(int32_t) override { return nullptr; }
        int32_t javaEntered(uint32_t, void*) override { return 0; }
        int32_t addrToName(AddrValue, uint32_t, uint32_t, uint32_t) override { return 0; }
        // Folds both arguments into one number: an added table is noted as its index, a removed
        // one as the negative. Adding and clearing table 32000 thus gives 32000, -32000. An index
        // of 0 would look the same both ways.
        void symTabChanged(int32_t i, int32_t added) override { ev.push_back(added ? i : -i); }
        int32_t wantClassBreakpoints(int32_t, int32_t, const char*, int32_t) override { return 0; }
    } sink;
    p->sink = &sink;
    auto* t = new TestSymTab(p, ISymTab::JAVA_TABLE, "java", ISymTab::kJavaIndex);
    t->hasSyms = 1;
    p->addSymTab(t);
    void* v = p->getSymTab(ISymTab::kJavaIndex);
    ASSERT_EQ(v, static_cast<DbkSymTab*>(t));
    EXPECT_EQ(callSlot<int32_t>(v, 0), int32_t(ISymTab::JAVA_TABLE));
    EXPECT_EQ(callSlot<int32_t>(v, 1), 32000);
    EXPECT_EQ(callSlot<uint32_t>(v, 2), 0u);
    // Three bytes hold two characters and the terminator, so "java" is cut to "ja" and the answer
    // is 2.
    char name[3];
    EXPECT_EQ(callSlot<int32_t>(v, 3, name, 3), 2);
    EXPECT_STREQ(name, "ja");
    EXPECT_EQ(callSlot<int32_t>(v, 4), 1);
    EXPECT_EQ(p->getSymTab(-1), nullptr);
    p->clearSymTabs();
    EXPECT_EQ(p->symTabCount, 0);
    EXPECT_EQ(sink.ev, (std::vector<int32_t>{32000, -32000}));
    // The sink is a local object while the process lives until the fixture is torn down, so the
    // pointer has to be cleared here.
    p->sink = nullptr;
}

TEST_F(Classes, InspectorSlots) {
    auto* t = new TestThread(&k, p, 5);
    p->addThread(t);
    auto* i = new TestInspect(t, p);
    void* v = static_cast<DbkInspect*>(i);
    EXPECT_EQ(callSlot<uint32_t>(v, 0), 0u);
    // A pending result is put in place by hand. The slot returns its word until deliver stores the
    // count and settles it, after which the word is 0 again.
    i->result = DbkResult::deferred(3);
    EXPECT_EQ(callSlot<uint32_t>(v, 0), DbkResult::deferred(3).word());
    i->deliver(7);
    EXPECT_EQ(callSlot<uint32_t>(v, 0), 0u);
    EXPECT_EQ(i->count, 7);
    callSlot<void>(v, 24, 1u);
    EXPECT_TRUE(p->inspectors.empty());
}

TEST_F(Classes, DisassemblerCallbacks) {
    auto* t = new TestThread(&k, p, 5);
    p->addThread(t);
    t->ctx.regsBlock.eax = 0x11223344;
    t->ctx.regsBlock.esp = 0x0012FF00;
    t->ctx.regsBlock.fs = 0x3B;
    auto* d = static_cast<IDisasm*>(t->getDisasm());
    // The values show which part of a register each number picks. From eax 0x11223344, 1 gives the
    // low byte 0x44, 5 the next byte 0x33, 9 the low half 0x3344 and 17 the whole. From esp
    // 0x0012FF00, 13 gives the low half 0xFF00. Numbers 0 and 33 give 0.
    const struct {
        int number;
        uint32_t value;
    } regs[] = {{1, 0x44},
                {5, 0x33},
                {9, 0x3344},
                {17, 0x11223344},
                {25, 0x11223344},
                {21, 0x0012FF00},
                {29, 0x0012FF00},
                {13, 0xFF00},
                {45, 0x3B},
                {33, 0},
                {0, 0}};
    for (auto& r : regs) EXPECT_EQ(d->registerValue(r.number), r.value) << r.number;
    auto* pd = static_cast<IDisasm*>(p->getDisasm());
    EXPECT_EQ(pd->registerValue(17), 0u);  // no thread, no registers
    // The kind is changed after the disassembler was obtained, so isWin32 must look at the process
    // at each call and not at a stored answer.
    p->kind = 0;
    EXPECT_EQ(d->isWin32(), 0);
    p->kind = PK_WIN32_GUI;
    EXPECT_EQ(d->isWin32(), 1);
}

TEST_F(Classes, DisassemblerSlotsDecodeTheProcessMemory) {
    // push ebp; mov ebp,esp; call 0x401100; jmp [0x402000]; ret
    p->code = {0x55, 0x8B, 0xEC, 0xE8, 0xF8, 0x00, 0x00, 0x00,
               0xFF, 0x25, 0x00, 0x20, 0x40, 0x00, 0xC3};
    // With this base, push is at 0x401000, mov at 0x401001, the call at 0x401003, the jmp at
    // 0x401008 and ret at 0x40100E. The call target is the address after the call plus its
    // distance: 0x401008 + 0xF8 = 0x401100.
    p->codeBase = 0x401000;
    void* d = p->getDisasm();
    AddrValue at = AddrValue::make(AddrValue::FLAT, 0x401000), out;
    // Slots that yield an address take the place for it as their first argument and return that
    // same pointer.
    EXPECT_EQ(callSlot<AddrValue*>(d, 18, &out, at), &out);
    EXPECT_EQ(out.offset, 0x401000u);
    EXPECT_EQ(callSlot<int32_t>(d, 0), 1);
    EXPECT_EQ(callSlot<int32_t>(d, 5), 1);
    char text[64];
    callSlot<int32_t>(d, 9, text, int32_t(sizeof text));
    EXPECT_STREQ(text, "push");
    // Moves on by the length of the current instruction: 0x401000 + 1. The slots that follow
    // describe the new position, so the order of these calls matters.
    callSlot<AddrValue*>(d, 15, &out);
    EXPECT_EQ(out.offset, 0x401001u);
    EXPECT_EQ(callSlot<int32_t>(d, 5), 2);
    callSlot<int32_t>(d, 10, text, int32_t(sizeof text));
    EXPECT_STREQ(text, "ebp,esp");
    callSlot<AddrValue*>(d, 15, &out);  // the call
    EXPECT_EQ(callSlot<int32_t>(d, 7), 1);
    callSlot<AddrValue*>(d, 1, &out);
    EXPECT_EQ(out.offset, 0x401100u);
    callSlot<int32_t>(d, 10, text, int32_t(sizeof text));
    EXPECT_STREQ(text, "sym_401100");   // the evaluator names the target
    callSlot<AddrValue*>(d, 16, &out);  // back to the mov
    EXPECT_EQ(out.offset, 0x401001u);
    // Gives the address after the current instruction, 0x401001 + 2 for the mov.
    callSlot<AddrValue*>(d, 2, &out);
    EXPECT_EQ(out.offset, 0x401003u);
    uint32_t value = 0;
    int32_t size = 0;
    EXPECT_EQ(callSlot<int32_t>(d, 13, &value, &size), 0);  // the process-level one has no thread
    EXPECT_EQ(callSlot<int32_t>(d, 12), 0);

    // A call to an import thunk is named after the word the thunk jumps through.
    p->code[4] = 0x00;  // call 0x401008, the jmp [0x402000]
    // The call now leads to 0x401008 + 0, the jmp itself. The list is emptied because the walk
    // above already asked for 0x401100, and the last check wants exactly one question, for
    // 0x402000. The thunk's own address must not be asked for.
    p->symbolAsked.clear();
    AddrValue call = AddrValue::make(AddrValue::FLAT, 0x401003);
    // This slot takes the address as an argument and does not depend on where the walk above
    // stopped.
    EXPECT_GT(callSlot<int32_t>(d, 14, call, text, int32_t(sizeof text)), 0);
    EXPECT_NE(std::string(text).find("sym_402000"), std::string::npos) << text;
    EXPECT_EQ(p->symbolAsked, std::vector<uint32_t>{0x402000});
}

}  // namespace
