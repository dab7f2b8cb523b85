// A native thread of a Win32 debuggee: its handle, registers and exception bookkeeping.
#pragma once
#include <windows.h>

#include "IThread.h"
#include "W32TContext.h"
#include "XEvHooks.h"

namespace dbk {

class W32Proc;
class EvHndlr;
class JavaThread;

class W32Thread : public IThread {
  public:
    // Exception bookkeeping of the thread.
    struct ExceptionBlock {
        EvHndlr* stepOwner = nullptr;  // the handler that set the trace flag
        uint32_t lastAddress = 0;      // the three exception-repeat words
        int32_t seen = 0;
        int32_t repeatCount = 0;
        uint32_t lastStoppedAt = 0;  // the breakpoint address the thread last stopped at
        EXCEPTION_RECORD record = {};
        int32_t hasException = 0;
        int32_t eventCounter = -1;
    };

    W32Thread(IDbk* dbk, W32Proc* proc, HANDLE handle, uint32_t osTid);
    ~W32Thread() override;

    int32_t hasStopReason(uint32_t mask) override { return (stopReasons & mask) == mask; }
    uint32_t getStopReasons() override { return stopReasons; }
    DbkResultWord getThreadInfo(void* record) override;
    DbkResultWord stmtStep(int32_t noSource) override;
    DbkResultWord stmtStepOver(int32_t noSource) override;
    DbkResultWord instrStep() override;
    DbkResultWord instrStepOver() override;
    DbkResultWord evaluate(const char*, char* buf, int32_t len, uint32_t*, uint32_t, uint32_t,
                           uint32_t, uint32_t, uint32_t, uint32_t*, uint32_t, uint32_t*,
                           uint32_t*) override;
    DbkResultWord modify(const char*, char* buf, uint32_t, int32_t len, uint32_t*) override;
    DbkResultWord evalCondition(const char*, char* buf, int32_t len, uint32_t, uint32_t*) override;
    int32_t currSymTab() override;
    int32_t getCallCount() override;
    void getCallHeader(uint32_t a, uint32_t b, uint32_t c) override;
    DbkSrcPos getCallPos(uint32_t a, uint32_t b, uint32_t c, uint32_t d) override;
    DbkInspect* newInsp(const char* text, DbkSrcPos pos) override;
    DbkInspect* newInsp(DbkInspect* parent, uint32_t a, uint32_t b) override;
    void delInsp(DbkInspect* insp) override;
    uint32_t getScopes(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e, uint32_t f,
                       uint32_t g) override;
    uint32_t getVariableInfo(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e) override;
    DbkThread* getJavaThread() override;
    DbkThread* getNativeThread() override { return nullptr; }

    uint32_t getOsThreadId() override { return osTid; }
    DbkResultWord suspend() override;
    DbkResultWord resume() override;
    void changeSuspendSetting(int32_t s) override;
    ITContext* regContext() override { return &ctx; }

    // Keeps the exception's debug information and sets the description text.
    void describe(const EXCEPTION_DEBUG_INFO& x);
    void clearRepeat() {
        exc.seen = 0;
        exc.lastAddress = 0;
        exc.repeatCount = 0;
    }
    W32Proc* w32proc() const;

    uint32_t osTid;
    JavaThread* java = nullptr;  // the Java thread running on this one, or none
    HANDLE handle;
    DWORD previousSuspendCount = 0;
    ExceptionBlock exc;
    W32TContext ctx;
    uint32_t hookUserBits = 0;
    DebuggerHookData xevRecord;  // the run-time's record at the last exception-event hit  // the window-message hooks this thread counts as a user of
};

}  // namespace dbk
