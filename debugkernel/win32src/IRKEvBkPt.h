// The memory checker's breakpoint: arms RK32 in the debuggee, stops a thread that entered the
// checker's stop routine at the address the checker reported, and keeps the event sequence in
// the checker's error-number word while armed.
#pragma once
#include <cstdint>

#include "AddrBreakHndlr.h"
#include "IBkPt.h"
#include "RKChecker.h"

namespace dbk {

class IRKEvBkPt : public IBkPt, public DbkRKEvBkPt {
  public:
    IRKEvBkPt(W32Proc* proc, DbkBkPtClntOps* client) : IBkPt(proc, client) {}
    // Disarms the checker and clears the process's pointer to this breakpoint.
    ~IRKEvBkPt() override;
    bool plant() override;
    bool remove() override;

    int32_t getState(int32_t* pendingOut, uint32_t* flagsOut) override;
    void setFlags(uint32_t bits) override { flags |= bits; }
    void enable(int32_t) override {}
    int32_t isSet() override { return set; }
    int32_t isInvalid() override { return invalid; }
    DbkBkPt* view() override { return static_cast<DbkRKEvBkPt*>(this); }

    // The callback on the stop routine's address handler.
    static int32_t hit(uint32_t address, AddrBreakHndlr::CallBack* cb, W32Proc* proc,
                       W32Thread* thread);

    RKRecord rec;  // filled when armed
};

}  // namespace dbk
