// Data watches of a Win32 process: arming and disarming them (a watch on code becomes an int3),
// and the command that finishes each watched access.
#include "DataBkPtHndlr.h"

#include "DbgEvThread.h"
#include "IBkPt.h"
#include "IDbk.h"
#include "RunHndlr.h"
#include "SymTab32.h"
#include "W32Proc.h"
#include "W32Thread.h"

namespace dbk {

namespace {

// Arms watches and takes each watched access through fault, step and renewed protection.
// setDataBkPt turns a watch on code into an int3 callback and hands other watches to DataPages,
// for which ProcPages changes protections and reads memory. dataFault opens the page, plants a
// callback on the faulting instruction and posts PROTECT_FAULT; handleEvent then asks the watches,
// has the instruction stepped, and on INSTR_STEP closes the page again. When the access led to a
// stop, stepDoneAfterStop does that last part. The pending access itself is held in the process's
// dataPages.
class ProcPages : public DataPageHost {
  public:
    explicit ProcPages(W32Proc* p) : p_(p) {}
    bool protect(uint32_t page, uint32_t prot, uint32_t* old) override {
        DWORD was = 0;
        if (!VirtualProtectEx(p_->createInfo.hProcess, reinterpret_cast<void*>(uintptr_t(page)),
                              DataPages::kPage, prot, &was))
            return false;
        *old = was;
        p_->invalidateCache();
        return true;
    }
    bool read(uint32_t address, void* buf, uint32_t n) override {
        return p_->readRawMem(address, int32_t(n), buf) == int32_t(n);
    }

  private:
    W32Proc* p_;
};

bool hitWatch(void*, DataWatch* w, uint32_t instruction, void* thread) {
    auto* b = static_cast<IAddrBkPt*>(w->user);
    return b->client && b->client->hit(instruction, static_cast<W32Thread*>(thread)) != 0;
}

// Without a client this answers 1, whereas hitWatch answers false in the same case.
int32_t codeWatchHit(uint32_t address, AddrBreakHndlr::CallBack* cb, W32Proc*, W32Thread* t) {
    auto* b = static_cast<IAddrBkPt*>(cb->user);
    return b->client ? b->client->hit(address, t) : 1;
}

bool inCode(W32Proc* p, uint32_t address) {
    SymTab32* t = p->symTabHolding(address);
    if (!t) return false;
    for (int32_t i = 0; i < t->rangeCount; ++i)
        if (t->ranges[i]->code && address - t->ranges[i]->start < t->ranges[i]->size) return true;
    return false;
}

}  // namespace

DataBkPtHndlr::DataBkPtHndlr(W32Proc* p) : W32Cmd(HK_DATA_BREAKPOINT, p, EV_REDUCE) {}

int DataBkPtHndlr::start(DbkResult* r) {
    *r = makeDeferred(proc->dbk, result);
    return 1;
}

int32_t DataBkPtHndlr::atInstruction(uint32_t, AddrBreakHndlr::CallBack*, W32Proc*, W32Thread*) {
    return 0;  // the fault's instruction is only stepped over
}

int DataBkPtHndlr::handleEvent() {
    W32Proc* p = w32proc();
    W32Thread* t = eventThread();
    int32_t v = reduceValue();
    DataPages& pages = p->dataPages;
    // Events are taken only for the thread whose access is pending.
    if (!t || !pages.faultPending() || pages.faultThread() != t) return 0;
    ProcPages host(p);
    uint32_t at = pages.faultInstruction();
    if (v == PROTECT_FAULT) {
        if (pages.onFault(host, &hitWatch, this)) {
            t->stopReasons = AT_BP;
            t->exc.lastStoppedAt = at;  // the resume steps the instruction off its callback
            p->finishEvent(NO_CONTINUE);
            return 1;
        }
        // Saved before this command is given to stepOverAddr, so that a step command whose own
        // step faulted can get its INSTR_STEP once the access is finished.
        waiting = t->exc.stepOwner;
        if (AddrBreakHndlr* h = findAddrHndlr(p, at)) stepOverAddr(h, t, this);
        return 1;
    }
    if (v != INSTR_STEP) return 0;
    removeCallback(p, at, &atInstruction, this, nullptr);
    bool stop = pages.onStepDone(host, &hitWatch, this);
    EvHndlr* w = waiting;
    // Cleared before the outcome is known, so after a stop the step command is not resumed by a
    // later access.
    waiting = nullptr;
    if (stop) {
        t->stopReasons = AT_BP;
        p->finishEvent(NO_CONTINUE);
        return 1;
    }
    if (w) {
        // The interrupted step command becomes the owner again and gets the step's end as if its
        // own step had run without a fault.
        t->exc.stepOwner = w;
        postReduce(proc->dbk->currentEvThread->event(), this, w, INSTR_STEP, p, t);
        return 2;
    }
    p->finishEvent(CONTINUE);
    return 1;
}

// Does the work of the INSTR_STEP branch of handleEvent without asking a client or finishing the
// event.
void DataBkPtHndlr::stepDoneAfterStop(W32Thread* t) {
    W32Proc* p = w32proc();
    DataPages& pages = p->dataPages;
    if (!pages.faultPending() || pages.faultThread() != t) return;
    ProcPages host(p);
    removeCallback(p, pages.faultInstruction(), &atInstruction, this, nullptr);
    // The IDE stopped at this access already; a change seen now is the same access.
    pages.onStepDone(host, [](void*, DataWatch*, uint32_t, void*) { return false; }, nullptr);
}

int32_t W32Proc::setDataBkPt(void* view) {
    auto* b = static_cast<IAddrBkPt*>(view);
    if (b->watch.user) return 0;  // armed already
    int32_t kind = b->watchKind;
    uint32_t len = uint32_t(b->watchLength);
    // An access or write watch inside a code range becomes kind 2, a one-byte watch served by an
    // int3, so the page protection of code is left alone.
    if ((kind == 0 || kind == 1) && inCode(this, b->address)) {
        kind = 2;
        len = 1;
    }
    if (kind == 2) {
        uint8_t byte = 0;
        if (readRawMem(b->address, 1, &byte) != 1) return 0;
        plantCallback(this, b->address, &codeWatchHit, b, nullptr, true);
    } else {
        if (len == 0 || !loaderBpAddress) return 0;
        // The whole range must be readable before anything is armed. It is probed in blocks of 512
        // bytes: a length of 1200 is read as 512, 512 and 176.
        for (uint32_t off = 0; off < len; off += 512) {
            uint8_t buf[512];
            int32_t n = int32_t(len - off < 512 ? len - off : 512);
            if (readRawMem(b->address + off, n, buf) != n) return 0;
        }
        if (!dataHndlr) {
            dataHndlr = new DataBkPtHndlr(this);
            addHndlr(handlers, dataHndlr);
        }
        // Filled in before add, which keeps a pointer to this watch and reads its address, length
        // and kind. A user that is not null marks the watch as armed, hence the reset on failure.
        b->watch = DataWatch{b->address, len, kind, b};
        ProcPages host(this);
        if (!dataPages.add(host, &b->watch)) {
            b->watch.user = nullptr;
            return 0;
        }
    }
    b->watch.user = b;
    // The kind really used, which clearDataBkPt needs to choose between removing the callback and
    // removing page fragments.
    b->watch.kind = kind;
    return 1;
}

int32_t W32Proc::clearDataBkPt(void* view) {
    auto* b = static_cast<IAddrBkPt*>(view);
    if (!b->watch.user) return 0;
    if (b->watch.kind == 2) {
        removeCallback(this, b->address, &codeWatchHit, b, nullptr);
    } else {
        ProcPages host(this);
        dataPages.remove(host, &b->watch);
    }
    b->watch.user = nullptr;
    return 1;
}

// False means that the fault belongs to no watched page. beginFault comes before the post, since
// handleEvent ignores the event unless an access is pending for its thread.
bool W32Proc::dataFault(uint32_t fault, bool write, uint32_t instruction, W32Thread* t) {
    if (!dataHndlr) return false;
    ProcPages host(this);
    if (!dataPages.beginFault(host, fault, write, instruction, t)) return false;
    plantCallback(this, instruction, &DataBkPtHndlr::atInstruction, dataHndlr, nullptr, true);
    postReduce(dbk->currentEvThread->event(), this, dataHndlr, PROTECT_FAULT, this, t);
    return true;
}

}  // namespace dbk
