// The memory checker's breakpoint and the process's checker operations: arming and disarming
// RK32, its words through the evaluator's memory callbacks, the sequence numbers it keeps.
#include "IRKEvBkPt.h"

#include "DbkLock.h"
#include "IDbk.h"
#include "SymTab32.h"
#include "W32Proc.h"
#include "W32Thread.h"

namespace dbk {

namespace {

// The debuggee's memory as the checker record reads it; exports come from the checker's
// module table (none: no exports).
class ProcChecker : public RKMemory {
  public:
    ProcChecker(W32Proc* p, SymTab32* table = nullptr) : p_(p), table_(table) {}
    uint32_t exportAddress(const char* name) override {
        return table_ ? table_->findExport(name, nullptr) : 0;
    }
    int32_t read(uint32_t address, void* buf, int32_t n) override {
        return p_->eval.readMem(address, buf, n);
    }
    int32_t write(uint32_t address, const void* buf, int32_t n) override {
        return p_->eval.writeMem(address, buf, n);
    }

  private:
    W32Proc* p_;
    SymTab32* table_;
};

SymTab32* checkerTable(W32Proc* p) {
    for (ISymTab* t : p->symTabs)
        if (t->kind == ISymTab::WIN32_TABLE && rk::isCheckerModule(t->moduleName))
            return static_cast<SymTab32*>(t);
    return nullptr;
}

}  // namespace

IRKEvBkPt::~IRKEvBkPt() {
    if (set) remove();
    if (proc->rkBkPt == this) proc->rkBkPt = nullptr;
}

bool IRKEvBkPt::plant() {
    // The checker's numbering continues the kernel's: the number taken here goes back into
    // whichever counter holds the sequence afterwards, so a failed arming leaves no gap.
    const int32_t n = proc->nextSeqNo();
    const bool armed = proc->enableRK(this) != 0;
    proc->setSeqNo(int32_t(uint32_t(n) - 1));  // the numbers wrap like the debuggee's word
    if (!armed) return false;
    set = 1;
    pending = 0;
    return true;
}

bool IRKEvBkPt::remove() {
    if (!set || !proc->disableRK(this)) return false;
    set = 0;
    pending = 1;
    return true;
}

int32_t IRKEvBkPt::getState(int32_t* pendingOut, uint32_t* flagsOut) {
    if (pendingOut) *pendingOut = pending;
    if (flagsOut) *flagsOut = flags;
    return pending;
}

int32_t IRKEvBkPt::hit(uint32_t, AddrBreakHndlr::CallBack* cb, W32Proc* p, W32Thread* t) {
    auto* b = static_cast<IRKEvBkPt*>(cb->user);
    ProcChecker mem(p);
    // The stop routine returns to the reported address: the thread is sent there at once.
    if (DbkRegs* r = t->ctx.regs()) {
        rk::Resume go = rk::hit(mem, b->rec, r->esp);
        if (go.valid) {
            r->eip = go.eip;
            r->esp = go.esp;
        }
    }
    // The error took a number in the checker's word; the kernel's shadow of it follows.
    p->seqNo = rk::currentSeqNo(mem, b->rec, p->seqNo);
    if (!p->sink || !b->client) return 0;
    if (!b->client->hit(b->rec.lastAddress, t)) return 0;
    t->stopReasons = RK_EVENT;
    return 1;
}

DbkRKEvBkPt* W32Proc::newRKBkPt(DbkBkPtClntOps* client) {
    DbkLock lock(dbk, "IProc::newRKBkPt");
    if (!rkBkPt) {
        auto* b = new IRKEvBkPt(this, client);
        rkBkPt = b;
        unplantedBkPts.append(b);
        if (active) plantAll();
    }
    return static_cast<IRKEvBkPt*>(rkBkPt);
}

int32_t W32Proc::enableRK(void* bp) {
    auto* b = static_cast<IRKEvBkPt*>(bp);
    if (rkRecord) return rkRecord == &b->rec ? 1 : 0;
    SymTab32* table = checkerTable(this);
    if (!table) return 0;
    ProcChecker mem(this, table);
    RKRecord rec;
    if (!rk::locate(mem, rec) || !rk::arm(mem, rec)) return 0;
    rec.handler = plantCallback(this, rec.stop, &IRKEvBkPt::hit, b, nullptr, true);
    b->rec = rec;
    rkRecord = &b->rec;
    return 1;
}

int32_t W32Proc::disableRK(void* bp) {
    auto* b = static_cast<IRKEvBkPt*>(bp);
    if (!rkRecord || rkRecord != &b->rec) return 0;
    // The kernel's own counter takes over where the checker's numbering stands.
    if (active) {
        ProcChecker mem(this);
        seqNo = rk::currentSeqNo(mem, b->rec, seqNo);
    }
    removeCallback(this, b->rec.stop, &IRKEvBkPt::hit, b, nullptr);
    b->rec.handler = nullptr;
    rkRecord = nullptr;
    return 1;
}

uint32_t W32Proc::readWord(void* field) {
    ProcChecker mem(this);
    return rk::readWord(mem, *static_cast<const uint32_t*>(field));
}

void W32Proc::writeWord(void* field, uint32_t value) {
    ProcChecker mem(this);
    rk::writeWord(mem, *static_cast<const uint32_t*>(field), value);
}

int32_t W32Proc::nextSeqNo() {
    if (!rkRecord) return seqNo = int32_t(uint32_t(seqNo) + 1);
    ProcChecker mem(this);
    return rk::nextSeqNo(mem, *static_cast<RKRecord*>(rkRecord), seqNo);
}

void W32Proc::setSeqNo(int32_t n) {
    if (!rkRecord) {
        seqNo = n;
        return;
    }
    ProcChecker mem(this);
    rk::setSeqNo(mem, *static_cast<RKRecord*>(rkRecord), n, seqNo);
}

void W32Proc::checkerModuleLoaded(SymTab32* table) {
    auto* b = static_cast<IRKEvBkPt*>(rkBkPt);
    if (b && !b->set && rk::isCheckerModule(table->moduleName)) plantAll();
}

void W32Proc::checkerModuleUnloaded(SymTab32* table) {
    auto* b = static_cast<IRKEvBkPt*>(rkBkPt);
    if (!b || !b->set || !rk::isCheckerModule(table->moduleName)) return;
    // Disarmed while its words are gone; a later load of the module arms it again.
    if (b->remove()) {
        b->changed = 1;
        moveBkPt(b);
        notifyBkPts();
    }
}

}  // namespace dbk
