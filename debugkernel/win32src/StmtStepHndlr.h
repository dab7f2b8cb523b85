// The statement step (into or over): runs the thread to the first address of another statement.
#pragma once
#include "StmtScan.h"
#include "TempTargetCmd.h"

namespace dbk {

class StmtStepHndlr : public TempTargetCmd {
  public:
    StmtStepHndlr(W32Proc* proc, W32Thread* thread, int32_t into, int32_t noSource);
    int handleEvent() override;
    void cancel() override;
    int start(DbkResult* result) override;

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
    void done(uint32_t errCode = 0);
};

}  // namespace dbk
