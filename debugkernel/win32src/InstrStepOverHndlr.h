// The instruction step over: a call or a repeated string instruction runs to the next
// instruction under a temporary breakpoint; anything else is one single step.
#pragma once
#include "TempTargetCmd.h"

namespace dbk {

class InstrStepOverHndlr : public TempTargetCmd {
  public:
    InstrStepOverHndlr(W32Proc* proc, W32Thread* thread);
    int handleEvent() override;
    void cancel() override;
    int start(DbkResult* result) override;


  private:
    // The next instruction after a call or a repeated string instruction at address, else 0.
    uint32_t targetAt(uint32_t address);
    void done();
};

}  // namespace dbk
