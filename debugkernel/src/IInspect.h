// Common implementation of an inspector: its thread, process and deferred result.
#pragma once
#include <cstdint>

#include "DbkInspect.h"
#include "ListLink.h"

namespace dbk {

class IThread;
class IProc;

class IInspect : public DbkInspect, public ListLink {
  public:
    // Joins the process's inspector list.
    IInspect(IThread* thread, IProc* proc);
    // Leaves the process's inspector list.
    ~IInspect() override;

    DbkResultWord resultsAvailable() override;
    void destroy(uint32_t flags) override;
    // The deferred evaluation delivered: the result becomes OK with count r.
    void deliver(int32_t r);

    IThread* thread;
    IProc* proc;
    int32_t stale = 0;
    DbkResult result = DbkResult::ok();
    int32_t count = 0;
};

}  // namespace dbk
