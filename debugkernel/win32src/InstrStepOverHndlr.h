// The instruction step over: a call or a repeated string instruction runs to the next
// instruction under a temporary breakpoint; anything else is one single step.
#pragma once
#include "AddrBreakHndlr.h"
#include "RunCmds.h"

namespace dbk {

class InstrStepOverHndlr : public W32Cmd {
  public:
    InstrStepOverHndlr(W32Proc* proc, W32Thread* thread);
    IThread* getThread() override;
    int handleEvent() override;
    void cancel() override;
    int start(DbkResult* result) override;

    W32Thread* thread;
    uint32_t target = 0;                  // where the temporary callback sits, 0 for none
    AddrBreakHndlr* steppedOver = nullptr;  // the breakpoint the thread was stepped off

  private:
    // The next instruction after a call or a repeated string instruction at address, else 0.
    uint32_t targetAt(uint32_t address);
    void plantTarget(uint32_t address);
    void removeTarget();
    void done();
    static int32_t reached(uint32_t address, AddrBreakHndlr::CallBack* cb, W32Proc* p,
                           W32Thread* t);
};

}  // namespace dbk
