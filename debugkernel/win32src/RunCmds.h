// The default Win32 handler and the commands run, instruction step, stop and terminate.
#pragma once
#include "EvHndlr.h"

namespace dbk {

class W32Proc;
class W32Thread;

// Turns each Win32 debug event into a call of the process's event operation.
class DefW32Hndlr : public EvHndlr {
  public:
    explicit DefW32Hndlr(W32Proc* proc);
    int handleEvent() override;
    void cancel() override {}
    int start(DbkResult* result) override;
};

// Base of the commands: the process, the current REDUCE value, completion.
class W32Cmd : public EvHndlr {
  public:
    W32Cmd(int32_t kind, W32Proc* proc, uint32_t mask);
    W32Proc* w32proc() const;
    int32_t reduceValue() const;
    W32Thread* eventThread() const;
    // Clears the result (keeping the ticket), drops the run requests, marks COMPLETED.
    void complete(uint32_t errCode = 0);
    // Stays registered with a ticket and a completion notice.
    int deferred(DbkResult* result);
};

class RunCmdHndlr : public W32Cmd {
  public:
    RunCmdHndlr(W32Proc* proc, int32_t toFirstSource);
    int handleEvent() override;
    void cancel() override;
    int start(DbkResult* result) override;
    int32_t toFirstSource;
};

class InstrStepIntoHndlr : public W32Cmd {
  public:
    InstrStepIntoHndlr(W32Proc* proc, W32Thread* thread);
    IThread* getThread() override;
    int handleEvent() override;
    void cancel() override {}
    int start(DbkResult* result) override;
    W32Thread* thread;
};

class StopHndlr : public W32Cmd {
  public:
    explicit StopHndlr(W32Proc* proc);
    int handleEvent() override;
    void cancel() override;
    int start(DbkResult* result) override;
};

class TerminateHndlr : public W32Cmd {
  public:
    TerminateHndlr(W32Proc* proc, int32_t restart);
    int handleEvent() override;
    void cancel() override {}
    int start(DbkResult* result) override;
    int32_t restart;
};

}  // namespace dbk
