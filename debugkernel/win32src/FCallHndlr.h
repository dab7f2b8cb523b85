// The command of a function call the evaluator runs in the debuggee: the thread is sent to the
// call address, and a breakpoint at the return address hands control back to the evaluator.
#pragma once
#include "AddrBreakHndlr.h"
#include "RunCmds.h"

namespace dbk {

class FCallHndlr : public W32Cmd {
  public:
    // Plants the return breakpoint for the thread.
    FCallHndlr(W32Proc* proc, W32Thread* thread, uint32_t returnAddress);
    ~FCallHndlr() override;
    IThread* getThread() override;
    int handleEvent() override;
    void cancel() override;
    int start(DbkResult* result) override;

    // Sets the thread at the evaluator's call address and lets the process run.
    DbkResult runCall();

    W32Thread* thread;
    uint32_t returnAddress;
    int32_t callRunning = 0;
    int32_t planted = 0;  // the return breakpoint is in place

  private:
    static int32_t returned(uint32_t address, AddrBreakHndlr::CallBack* cb, W32Proc* proc,
                            W32Thread* thread);
    void removeReturnBreak();
    // Keeps the evaluator's answer as this command's result, with its ticket.
    void takeResult();
};

}  // namespace dbk
