// Common implementation of a thread's register context.
#pragma once
#include <cstdint>

#include "TContext.h"

namespace dbk {

// Keeps a register block, its load flags and an exception code for one thread; loading, storing,
// backing up the instruction pointer and trace-flag work are pure virtual, so a derived class has
// to supply them.
class IThread;

class ITContext : public TContext {
  public:
    explicit ITContext(IThread* owner) : owner(owner) {}
    virtual ~ITContext() = default;

    // Answers the last exception code; the thread itself is in the owner field.
    uint32_t getOwner() override { return lastExceptionCode; }  // 2
    virtual int32_t syncRegs() = 0;                             // 4
    virtual int32_t load() = 0;                                 // 5
    virtual int32_t store() = 0;                                // 6
    virtual int32_t getTraceFlag() = 0;                         // 7
    virtual void setTraceFlag(int32_t on) = 0;                  // 8
    virtual void backUpIP() = 0;                                // 9
    virtual void saveRegs(int32_t save) = 0;                    // 10

    IThread* owner;
    DbkRegs regsBlock = {};
    int32_t loaded = 0;
    int32_t loadFailed = 0;
    uint32_t lastExceptionCode = 0;
};

}  // namespace dbk
