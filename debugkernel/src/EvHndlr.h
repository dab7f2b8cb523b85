// Event handlers: the base of every command and breakpoint handler, a process's handler set,
// and the protocol that runs an event through them.
#pragma once
#include <cstdint>

#include "DbkResult.h"
#include "DbkTypes.h"
#include "ErrInfo.h"
#include "ListLink.h"

namespace dbk {

class IDbk;
class IProc;
class IThread;

class EvHndlr : public ListLink {
  public:
    EvHndlr(int32_t kind, IProc* proc, bool deleteOnRemoval);
    ~EvHndlr() override = default;
    // Trace text of the event mask.
    virtual const char* maskText();
    // The thread the handler is bound to.
    virtual IThread* getThread() { return nullptr; }
    // 0 not mine, 1 consumed, 2 consumed and run the REDUCE entries queued meanwhile.
    virtual int handleEvent() = 0;
    virtual void cancel() = 0;
    // Fills result; answers 1 to stay registered, 3 when finished at once, else not kept.
    virtual int start(DbkResult* result) = 0;

    IProc* proc;
    uint32_t mask = 0;
    ErrInfo result;
    int32_t deleteOnRemoval;
    int32_t notifyDone = 0;
    int32_t kind;
    int32_t state = UNINITIALIZED;
};

// A process's handlers, in registration order.
class EvHndlrs {
  public:
    explicit EvHndlrs(IProc* p) : proc(p) {}
    ~EvHndlrs();
    EvHndlrs(const EvHndlrs&) = delete;
    EvHndlrs& operator=(const EvHndlrs&) = delete;

    void* pageSummaries = nullptr;  // address-breakpoint page summaries of the process
    IProc* proc;
    TypedList<EvHndlr> list;
};

DbkResult addHndlr(EvHndlrs& set, EvHndlr* h);
void delHndlr(EvHndlrs& set, EvHndlr* h, bool report);
// Gives a command that stays registered its ticket; answers DEFERRED with the ticket.
DbkResult makeDeferred(IDbk* dbk, ErrInfo& info);
// Runs the current event of the kernel's current event thread through the handlers.
void doEvent(EvHndlrs& set, bool releaseWithLock);

}  // namespace dbk
