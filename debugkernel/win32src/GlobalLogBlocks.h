// The event log's blocks as movable shareable global memory, locked while in the chain.
#pragma once
#include "LogEvMgr.h"

namespace dbk {

class GlobalLogBlocks : public LogBlocks {
  public:
    Handle alloc(uint32_t bytes) override;
    uint8_t* lock(Handle h) override;
    void unlock(Handle h) override;
    void release(Handle h) override;
};

}  // namespace dbk
