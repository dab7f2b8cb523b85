// Common implementation of a thread of a debugged process.
#pragma once
#include <cstdint>

#include "DbkThread.h"
#include "ListLink.h"

namespace dbk {

// Joins the IDE's thread interface to a list link and holds the state behind its getters. A
// derived class supplies suspend, resume, the OS thread id and the register context; getRegContext
// forwards to that last one, while description and disassembler are served by the common code.
class IDbk;
class IProc;
class IDisasm;
class ITContext;
class DbkThreadClntOps;

class IThread : public DbkThread, public ListLink {
  public:
    IThread(IDbk* dbk, IProc* proc);

    uint32_t getVmThread() override { return vmThread; }
    int32_t getThreadState() override { return runState; }
    int32_t getId() override { return number; }
    int32_t getName(char* buf, int32_t len) override;
    DbkProc* getProc() override;
    DbkResultWord reserved8() override { return DbkResult::ok(); }
    DbkResultWord reserved9() override { return DbkResult::ok(); }
    DbkResultWord reserved10() override { return DbkResult::ok(); }
    TContext* getRegContext() override;
    DbkDisasm* getDisasm() override;

    // Internal slots 31-37.
    virtual uint32_t getOsThreadId() = 0;                              // 31
    // Stores the setting alone; changeSuspendSetting also updates runState and stopReasons.
    virtual void setSuspendSetting(int32_t s) { suspendSetting = s; }  // 32
    virtual DbkResultWord suspend() = 0;                               // 33
    virtual DbkResultWord resume() = 0;                                // 34
    virtual void changeSuspendSetting(int32_t s);                      // 35
    virtual ITContext* regContext() = 0;                               // 36
    virtual void destroy(uint32_t flags);                              // 37
    ~IThread() override;

    void setDescription(const char* text);

    // Room for 95 characters and the ending 0; setDescription cuts longer texts.
    char description[96] = {};
    int32_t inFunctionCall = 0;
    DbkThreadClntOps* sink = nullptr;
    IDbk* dbk;
    IProc* proc;
    uint32_t vmThread = 0;
    int32_t runState = RUNNABLE;
    int32_t suspendSetting = NOT_SUSPENDED;
    int32_t number;
    uint32_t stopReasons = 0;
    // Owned: created by the first getDisasm and deleted by the destructor.
    IDisasm* disasmObj = nullptr;
    // When nonzero, the next change to NOT_SUSPENDED sends TE_RUNS_AGAIN if the sinks are set, and
    // then clears it.
    int32_t stopReported = 0;
    uint8_t lastException[84] = {};
};

}  // namespace dbk
