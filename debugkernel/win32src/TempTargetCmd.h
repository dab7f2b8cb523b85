// Base of the thread commands that run their thread to one temporary callback of their own.
#pragma once
#include "AddrBreakHndlr.h"
#include "RunCmds.h"

namespace dbk {

class TempTargetCmd : public W32Cmd {
  public:
    TempTargetCmd(int32_t kind, W32Proc* proc, W32Thread* thread);
    IThread* getThread() override;

    W32Thread* thread;
    uint32_t target = 0;                    // where the temporary callback sits, 0 for none
    AddrBreakHndlr* steppedOver = nullptr;  // the breakpoint the thread is stepped off

  protected:
    // Plants the callback at address for the thread; reaching it posts AT_BKPT to this command.
    void plantTarget(uint32_t address);
    // Removes the planted callback, if any.
    void removeTarget();
    // Single-steps the thread once for this command (trace flag, step owner).
    void traceOnce();
    // Ends this command's single step: the trace flag off and the owner link cleared.
    void endTrace();

  private:
    static int32_t reached(uint32_t address, AddrBreakHndlr::CallBack* cb, W32Proc* p,
                           W32Thread* t);
};

}  // namespace dbk
