// A Win32 thread's registers: the DbkRegs block over the thread's CONTEXT.
#pragma once
#include <windows.h>

#include "ITContext.h"

namespace dbk {

class W32Thread;

class W32TContext : public ITContext {
  public:
    static constexpr DWORD kFlags = 0x1000F;  // CONTEXT_FULL | CONTEXT_FLOATING_POINT
    static constexpr uint32_t kTraceFlag = 0x100;

    explicit W32TContext(W32Thread* owner);

    DbkRegs* regs() override;
    int32_t faultNo() override { return 0; }
    uint32_t currAddr() override;
    int32_t syncRegs() override { return 0; }
    int32_t load() override;
    int32_t store() override;
    int32_t getTraceFlag() override;
    void setTraceFlag(int32_t on) override;
    void backUpIP() override;
    void saveRegs(int32_t save) override;

    // Copies CONTEXT -> block (toBlock 1) or block -> CONTEXT (0).
    void sync(int toBlock);
    // Forgets the loaded registers so that the next use reads them afresh.
    void invalidate() { loaded = 0; }

    W32Thread* thread;
    CONTEXT loadedCopy = {};
    CONTEXT savedContext = {};
    DbkRegs savedRegs = {};
    int32_t saved = 0;
    CONTEXT context = {};
};

// Field-by-field copy between a CONTEXT and the register block (portable over the layout).
void contextToRegs(const CONTEXT& c, DbkRegs& r);
void regsToContext(const DbkRegs& r, CONTEXT& c);

}  // namespace dbk
