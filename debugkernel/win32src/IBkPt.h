// The common breakpoint the IDE sees, and the memory-watch breakpoint.
#pragma once
#include <cstdint>

#include "DataPages.h"
#include "DbkBkPt.h"
#include "ListLink.h"

namespace dbk {

class W32Proc;

class IBkPt : public ListLink {
  public:
    IBkPt(W32Proc* proc, DbkBkPtClntOps* client);
    // Removes the breakpoint from the debuggee and from the process's lists.
    ~IBkPt() override;
    virtual bool plant() = 0;
    virtual bool remove() = 0;
    virtual void refresh() {}
    // The IDE's view of this breakpoint.
    virtual DbkBkPt* view() = 0;

    int32_t set = 0;
    int32_t invalid = 0;
    int32_t changed = 0;
    int32_t pending = 1;
    uint32_t flags = 0;
    int32_t enabled = 1;
    W32Proc* proc;
    DbkBkPtClntOps* client;
};

// Watches a range of the debuggee's memory through the process's data-breakpoint pages.
class IAddrBkPt : public IBkPt, public DbkAddrBkPt {
  public:
    IAddrBkPt(W32Proc* proc, DbkBkPtClntOps* client, uint32_t address, int32_t length,
              int32_t kind);
    ~IAddrBkPt() override;
    bool plant() override;
    bool remove() override;

    int32_t getState(int32_t* pendingOut, uint32_t* flagsOut) override;
    void setFlags(uint32_t bits) override { flags |= bits; }
    void enable(int32_t) override {}
    int32_t isSet() override { return set; }
    int32_t isInvalid() override { return invalid; }
    int32_t getRange(uint32_t* address, uint32_t* length) override;
    DbkBkPt* view() override { return this; }

    int32_t rangeValid = 0;
    uint32_t rangeAddress = 0;
    uint32_t rangeLength = 0;
    uint32_t address;
    int32_t watchLength;
    int32_t watchKind;
    DataWatch watch;  // armed while its user is this breakpoint
};

}  // namespace dbk
