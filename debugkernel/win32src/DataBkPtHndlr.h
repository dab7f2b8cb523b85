// The data-watch command of a Win32 process: finishes each access to a watched page (asks the
// IDE, runs the faulting instruction with the page open, protects it again), and the process's
// watch operations over its DataPages.
#pragma once
#include "AddrBreakHndlr.h"
#include "DataPages.h"
#include "RunCmds.h"

namespace dbk {

class DataBkPtHndlr : public W32Cmd {
  public:
    explicit DataBkPtHndlr(W32Proc* proc);
    int handleEvent() override;
    void cancel() override {}
    int start(DbkResult* result) override;

    // After a stop at a watch, the resume stepped the faulting instruction: protect again.
    void stepDoneAfterStop(W32Thread* t);
    EvHndlr* waiting = nullptr;  // a step command whose single step faulted

    static int32_t atInstruction(uint32_t address, AddrBreakHndlr::CallBack* cb, W32Proc* p,
                                 W32Thread* t);
};

}  // namespace dbk
