// Small process, thread and handler classes for driving the kernel's common classes in tests.
#pragma once
#include <windows.h>

#include <cstdio>
#include <vector>

#include "EvHndlr.h"
#include "IDbk.h"
#include "IDisasm.h"
#include "IInspect.h"
#include "IProc.h"
#include "ISymTab.h"
#include "ITContext.h"
#include "IThread.h"

namespace dbktest {
using namespace dbk;

// Supplies minimal concrete classes so the kernel's abstract process, context, thread, inspector
// and symbol table can be created without a real debuggee. Most operations do nothing and answer 0
// or null; the behaviour under test stays in the base classes. The few that do more either feed
// the kernel, such as memory bytes and registers, or record what it asked for, such as continue
// modes, symbol queries and the starting thread. Tests set and read those public fields directly.
class TestProc : public IProc {
  public:
    TestProc(IDbk* k, int32_t no, uint32_t pid = 0) : IProc(k, no, nullptr), pid(pid) {}
    ~TestProc() override {
        if (gone) *gone = true;
    }
    // Points at a flag outside the object, so a test can see the deletion without touching freed
    // memory. Left null, the destructor reports nothing.
    bool* gone = nullptr;
    DbkResultWord getOsHandles(void**, uint32_t*, uint32_t*) override { return 0; }
    DbkResultWord reserved4() override { return DbkResult::ok(); }
    DbkResultWord stop() override { return 0; }
    DbkResultWord run() override { return 0; }
    DbkResultWord runToFirstSource() override { return 0; }
    DbkResultWord terminate() override { return 0; }
    DbkResultWord reStart() override { return 0; }
    // Memory reads from `code` at `codeBase`; all other bytes are nops (0x90).
    DbkResultWord readMem(uint32_t addr, int32_t len, void* buf, int32_t* n) override {
        for (int32_t i = 0; i < len; ++i) {
            // The subtraction is unsigned, so one comparison covers both ends: an address below
            // the base wraps to a huge number, as 0x400FFF - 0x401000 = 0xFFFFFFFF, and falls to
            // the nop. With an empty code vector each byte reads as a nop.
            uint32_t a = addr + uint32_t(i);
            static_cast<uint8_t*>(buf)[i] =
                a - codeBase < code.size() ? code[a - codeBase] : uint8_t(0x90);
        }
        *n = len;
        return DbkResult::ok();
    }
    DbkResultWord writeMem(uint32_t, int32_t, const void*, int32_t*) override { return 0; }
    DbkResultWord readMemAt(AddrValue, int32_t, void*, int32_t*) override { return 0; }
    DbkResultWord writeMemAt(AddrValue, int32_t, const void*, int32_t*) override { return 0; }
    int32_t findLineCodes(int32_t, int32_t, int32_t, LineCodeCallback) override { return 0; }
    DbkSrcPos findSourceLine(uint32_t, uint32_t*, uint32_t*) override { return {0, 0, 0}; }
    int32_t enumLineCodes(int32_t, int32_t, int32_t, EnumLineCallback, void*) override { return 0; }
    // Names every address "sym_<hex>" and notes which one was asked.
    int32_t addrToSymbol(AddrValue a, char* buf, int32_t len) override {
        // Noted before formatting, so a query counts even when the buffer is too small for the
        // name.
        symbolAsked.push_back(a.offset);
        // snprintf returns the length the whole name would need, so a cut name still answers 1.
        // The address 0x401100 becomes "sym_401100", in lower case and without padding.
        return std::snprintf(buf, size_t(len), "sym_%x", unsigned(a.offset)) > 0;
    }
    int32_t symLookup(uint32_t, uint32_t, uint32_t) override { return 0; }
    DbkResultWord disasm(AddrValue, int32_t*, uint32_t*, char*, int32_t) override { return 0; }
    // Fills the caller's storage and returns the same pointer. The third argument is ignored and
    // the address is made FLAT.
    AddrValue* makeAddr(AddrValue* out, uint32_t offset, uint32_t) override {
        *out = AddrValue::make(AddrValue::FLAT, offset);
        return out;
    }
    DbkSrcBkPt* newSrcBkPt(DbkSrcBkPtClntOps*, int32_t) override { return nullptr; }
    DbkAddrBkPt* newAddrBkPt(DbkAddrBkPtClntOps*, AddrValue, int32_t, int32_t) override {
        return nullptr;
    }
    DbkRKEvBkPt* newRKBkPt(DbkBkPtClntOps*) override { return nullptr; }
    DbkXEvBkPt* setXEvBkPt(DbkXEvBkPtClntOps*) override { return nullptr; }
    DbkResultWord delBkPt(DbkBkPt*) override { return 0; }
    DbkResultWord delAllBkPts() override { return 0; }
    int32_t getEvent(void*) override { return 0; }
    void clearEvents() override {}
    int32_t getFCallState() override { return 0; }
    void cleanUp() override { ++cleanUps; }
    // Records the mode instead of resuming anything, so a test can compare exactly which requests
    // were applied and in what order.
    void continueEvent(int32_t mode) override { continued.push_back(mode); }
    int32_t setDataBkPt(void*) override { return 0; }
    int32_t clearDataBkPt(void*) override { return 0; }
    int32_t enableRK(void*) override { return 0; }
    int32_t disableRK(void*) override { return 0; }
    uint32_t readWord(void*) override { return 0; }
    void writeWord(void*, uint32_t) override {}
    uint32_t getPid() override { return pid; }
    int32_t startOnEventThread() override {
        // The id is stored before the event is signalled. A thread that waits for startDone and
        // then reads startedOn would otherwise risk seeing the old 0.
        startedOn = GetCurrentThreadId();
        SetEvent(startDone);
        return startAnswer;
    }
    int32_t nextSeqNo() override { return 0; }
    void setSeqNo(int32_t) override {}
    int32_t setStmtBkPts(int32_t, uint32_t) override { return 0; }

    // The bytes served by readMem, the first of them at codeBase. Tests may change them between
    // calls, as the thunk case does when it redirects the call.
    std::vector<uint8_t> code;
    uint32_t codeBase = 0;
    std::vector<uint32_t> symbolAsked;
    uint32_t pid;
    int32_t startAnswer = 1;  // no debuggee behind the test process
    DWORD startedOn = 0;
    int cleanUps = 0;
    std::vector<int32_t> continued;
};

// A register context with nothing behind it. Tests write regsBlock directly, and load, store and
// syncRegs do nothing, so the values put there stay until the test or the kernel changes them.
class TestContext : public ITContext {
  public:
    using ITContext::ITContext;
    DbkRegs* regs() override { return &regsBlock; }
    int32_t faultNo() override { return 0; }
    uint32_t currAddr() override { return regsBlock.eip; }
    int32_t syncRegs() override { return 0; }
    int32_t load() override { return 0; }
    int32_t store() override { return 0; }
    int32_t getTraceFlag() override { return 0; }
    void setTraceFlag(int32_t) override {}
    void backUpIP() override {}
    void saveRegs(int32_t) override {}
};

class TestThread : public IThread {
  public:
    // The context receives this while the thread is still being built: the IThread base and osTid
    // are ready, java is not yet set. The context's constructor must therefore not rely on the
    // finished thread.
    TestThread(IDbk* k, IProc* p, uint32_t osTid) : IThread(k, p), osTid(osTid), ctx(this) {}
    ~TestThread() override {
        if (gone) *gone = true;
    }
    bool* gone = nullptr;
    // True when every bit of m is set, not just one of them: reasons 1 with m 3 answers 0. An m of
    // 0 is met by any state.
    int32_t hasStopReason(uint32_t m) override { return (stopReasons & m) == m; }
    uint32_t getStopReasons() override { return stopReasons; }
    DbkResultWord getThreadInfo(void*) override { return 0; }
    DbkResultWord stmtStep(int32_t) override { return 0; }
    DbkResultWord stmtStepOver(int32_t) override { return 0; }
    DbkResultWord instrStep() override { return 0; }
    DbkResultWord instrStepOver() override { return 0; }
    // Answers 0 without writing through any of its pointers, so a caller has to give its outputs a
    // value beforehand.
    DbkResultWord evaluate(const char*, char*, int32_t, uint32_t*, uint32_t, uint32_t, uint32_t,
                           uint32_t, uint32_t, uint32_t*, uint32_t, uint32_t*, uint32_t*) override {
        return 0;
    }
    DbkResultWord modify(const char*, char*, uint32_t, int32_t, uint32_t*) override { return 0; }
    DbkResultWord evalCondition(const char*, char*, int32_t, uint32_t, uint32_t*) override {
        return 0;
    }
    int32_t currSymTab() override { return 0; }
    int32_t getCallCount() override { return 0; }
    void getCallHeader(uint32_t, uint32_t, uint32_t) override {}
    DbkSrcPos getCallPos(uint32_t, uint32_t, uint32_t, uint32_t) override { return {0, 0, 0}; }
    DbkInspect* newInsp(const char*, DbkSrcPos) override { return nullptr; }
    DbkInspect* newInsp(DbkInspect*, uint32_t, uint32_t) override { return nullptr; }
    void delInsp(DbkInspect*) override {}
    uint32_t getScopes(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                       uint32_t) override {
        return 0;
    }
    uint32_t getVariableInfo(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) override {
        return 0;
    }
    // Null unless a test links a Java thread. The process lookup by id reaches such a thread
    // through its native one.
    DbkThread* getJavaThread() override { return java; }
    DbkThread* getNativeThread() override { return this; }
    uint32_t getOsThreadId() override { return osTid; }
    DbkResultWord suspend() override { return 0; }
    DbkResultWord resume() override { return 0; }
    // Points into this object, so the context is valid just as long as the thread is.
    ITContext* regContext() override { return &ctx; }

    uint32_t osTid;
    TestContext ctx;
    // A plain link, not owned: the destructor leaves it alone, and whoever sets it deletes the
    // other thread.
    DbkThread* java = nullptr;
};

// Stubs out everything that would describe a value. The parts the tests look at, namely the result
// word, the delivered count, the stale mark and the entry in the process's list, come from the
// inherited class.
class TestInspect : public IInspect {
  public:
    using IInspect::IInspect;
    int32_t kind() override { return 0; }
    uint32_t flags() override { return 0; }
    int32_t memberCount() override { return 0; }
    int32_t propertyCount() override { return 0; }
    int32_t methodCount() override { return 0; }
    // Answers a length of 0 and does not write even a terminator, so the buffer must not be read
    // as text afterwards. The other text methods here behave the same.
    int32_t titleLine(char*, int32_t) override { return 0; }
    int32_t typeName(char*, int32_t) override { return 0; }
    uint32_t address() override { return 0; }
    int32_t value(char*, int32_t) override { return 0; }
    int32_t originalString(char*, int32_t) override { return 0; }
    int32_t errStr(char*, int32_t) override { return 0; }
    DbkResultWord setIspectRange(int32_t, int32_t) override { return 0; }
    int32_t inspectRangeIndex() override { return 0; }
    DbkSrcPos objectSourcePos() override { return {0, 0, 0}; }
    DbkResultWord getMember(int32_t, char*, int32_t, char*, int32_t) override { return 0; }
    DbkResultWord getProperty(int32_t, char*, int32_t, char*, int32_t) override { return 0; }
    DbkResultWord getMeth(int32_t, char*, int32_t) override { return 0; }
    int32_t inspRc() override { return 0; }
    DbkResultWord refreshInspector() override { return 0; }
    int32_t verifyInspector() override { return 0; }
    DbkResultWord changeInspectValue(const char*) override { return 0; }
    DbkResultWord changePropertyValue(int32_t, const char*) override { return 0; }
    void setOptions(uint32_t) override {}
};

// A table without files, compile units or entry points. Kind, index, name and the symbol flag are
// handled by the base class, which is what the slot tests read.
class TestSymTab : public ISymTab {
  public:
    using ISymTab::ISymTab;
    int32_t guardCode(int32_t, int32_t) override { return 0; }
    int32_t getFuncEntryPoints(uint32_t*, int32_t) override { return 0; }
    int32_t getFileCnt() override { return 0; }
    // The buffer stays untouched, in line with the file count of 0: there is no valid index to ask
    // for.
    int32_t getFileName(int32_t, char*, int32_t) override { return 0; }
    int32_t setFileName(int32_t, const char*) override { return 0; }
    int32_t getCompUnitCnt() override { return 0; }
    int32_t getCompUnitNames(int32_t, char*, int32_t) override { return 0; }
    int32_t getCompUnitEntryPoints(int32_t, uint32_t*, int32_t) override { return 0; }
};

}  // namespace dbktest
