// The run coordinator of a Win32 process: every command that lets threads run goes through it.
#pragma once
#include <vector>

#include "EvHndlr.h"

namespace dbk {

class W32Proc;
class W32Thread;

class RunHndlr : public EvHndlr {
  public:
    struct RunRequest {
        EvHndlr* requester;
        int32_t kind;  // a RunDoneValue
        W32Thread* thread;
    };

    explicit RunHndlr(W32Proc* proc);

    int handleEvent() override;
    void cancel() override {}
    int start(DbkResult* result) override;

    // Lets the threads run for requester; DEFERRED while it has to wait for something.
    DbkResult request(int32_t kind, EvHndlr* requester, W32Thread* thread);
    // Steps a thread off a breakpoint first (answers 0), else resumes every stopped thread.
    int resumeStopped();
    void resumeForStop();
    void dropRequests(EvHndlr* requester);
    // Removes the statement breakpoints and guards when no request needs them any more.
    void removeUnneeded();
    void dropAll() { requests.clear(); }
    W32Proc* w32proc() const;

    W32Thread* stepping = nullptr;
    std::vector<RunRequest> requests;
    int32_t stmtPlanted = 0;
    int32_t pagesGuarded = 0;
    uint32_t faultAddress = 0;
    int32_t setupPending = 0;

  private:
    // Hands b to the requests that take it; answers whether anyone took it.
    bool handOut(int32_t b, W32Thread* t);
    // A guarded page was touched: STMT_FOUND when the thread stands on a statement's start,
    // PROTECT_ERR when the page's statements could not be planted, else RV_NONE (planted).
    int32_t protectFault(W32Thread* t);
    void stopTracing();
};

}  // namespace dbk
