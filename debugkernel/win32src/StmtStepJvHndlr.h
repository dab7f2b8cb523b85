// A statement step of a Java thread: the virtual machine reports each candidate bytecode, and
// the step ends at the first one whose source address differs from where it began.
#pragma once
#include <cstdint>

#include "EvHndlr.h"

namespace dbk {

class JavaThread;

class StmtStepJvHndlr : public EvHndlr {
  public:
    StmtStepJvHndlr(JavaThread* thread, int32_t into);
    IThread* getThread() override;
    int start(DbkResult* result) override;
    int handleEvent() override;
    void cancel() override;

    JavaThread* thread;
    int32_t into;
    uint32_t startAddress = 0;

  private:
    void finish();
};

}  // namespace dbk
