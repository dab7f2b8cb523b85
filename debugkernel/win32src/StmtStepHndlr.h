// The statement step (into or over): runs the thread to the first address of another statement.
#pragma once
#include "AddrBreakHndlr.h"
#include "RunCmds.h"
#include "StmtScan.h"

namespace dbk {

class StmtStepHndlr : public W32Cmd {
  public:
    StmtStepHndlr(W32Proc* proc, W32Thread* thread, int32_t into, int32_t noSource);
    IThread* getThread() override;
    int handleEvent() override;
    void cancel() override;
    int start(DbkResult* result) override;

    W32Thread* thread;
    AddrBreakHndlr* steppedOver = nullptr;  // the breakpoint the thread is stepped off
    uint32_t target = 0;                    // where the temporary callback sits, 0 for none
    StmtKey startStmt;
    bool startHasSource = false;
    uint32_t startAddr = 0;
    uint32_t returnAddr = 0;  // the return address of an over-stepped call at the start
    int32_t into;
    int32_t noSource;

  private:
    bool statementAt(uint32_t address, StmtKey& key, bool& isStart);
    bool atNewStatement(uint32_t address);
    // Lets the thread run to the next source line (no-source flag) or to wherever it stops.
    void runWithoutSource();
    // Chooses how to leave address: a call entered, a call or thunk run over, the statement's
    // straight-line rest traced or run to a temporary callback.
    void nextTarget(uint32_t address, bool fromStart);
    void plantTarget(uint32_t address);
    void removeTarget();
    void done(uint32_t errCode = 0);
    static int32_t reached(uint32_t address, AddrBreakHndlr::CallBack* cb, W32Proc* p,
                           W32Thread* t);
};

}  // namespace dbk
