// The exception-event breakpoint: the IDE's view (IXEvBkPt) and the Win32 one, planted at the
// hook of every module whose C++ run-time exports __DebuggerHookData.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "IBkPt.h"
#include "XEvHooks.h"

namespace dbk {

class W32Thread;
class SymTab32;

class IXEvBkPt : public IBkPt, public DbkXEvBkPt {
  public:
    IXEvBkPt(W32Proc* proc, DbkBkPtClntOps* client) : IBkPt(proc, client) {}

    int32_t getState(int32_t* pendingOut, uint32_t* flagsOut) override;
    void setFlags(uint32_t bits) override { flags |= bits; }
    void enable(int32_t) override {}
    int32_t isSet() override { return set; }
    int32_t isInvalid() override { return invalid; }
    DbkBkPt* view() override { return static_cast<DbkXEvBkPt*>(this); }
};

class W32XEvBkPt : public IXEvBkPt, private XEvHost {
  public:
    W32XEvBkPt(W32Proc* proc, DbkBkPtClntOps* client) : IXEvBkPt(proc, client) {}
    ~W32XEvBkPt() override;
    bool plant() override;
    bool remove() override;
    // While set, modules that arrived since are armed too.
    void refresh() override;
    int32_t getReport(DbkThread* thread, void* record) override;

    // The run-time reached the hook at address on thread t: the thread keeps the module's
    // record and stops with XEV when the IDE says so. Answers non-zero to stop.
    int32_t hit(uint32_t address, W32Thread* t);
    // A module has gone: its records and the hooks only they named are forgotten.
    void moduleUnloaded(SymTab32* module);

    XEvHooks hooks;

  private:
    // The modules (evaluator index, base) whose exports were searched since the last planting:
    // each is looked at once, however often the process's breakpoints are planted.
    std::vector<std::pair<int32_t, uint32_t>> looked_;

    void armModules();
    size_t read(uint32_t address, void* buf, size_t n) override;
    size_t write(uint32_t address, const void* buf, size_t n) override;
    bool plantHook(uint32_t address) override;
    void removeHook(uint32_t address) override;
};

}  // namespace dbk
