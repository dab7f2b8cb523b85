// The IDE's view of a thread's register context, in slot order.
#pragma once
#include <cstdint>

#include "DbkTypes.h"

namespace dbk {

class TContext {
  public:
    virtual DbkRegs* regs() = 0;      // 0
    virtual int32_t faultNo() = 0;    // 1
    virtual uint32_t getOwner() = 0;  // 2: the last exception code
    virtual uint32_t currAddr() = 0;  // 3

  protected:
    ~TContext() = default;
};

}  // namespace dbk
