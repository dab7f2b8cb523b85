// Breakpoints: planting all, removing all, telling the IDE of changes, the memory watch.
#include "IBkPt.h"

#include <initializer_list>

#include "DbkLock.h"
#include "IDbk.h"
#include "W32Proc.h"

namespace dbk {

IBkPt::IBkPt(W32Proc* p, DbkBkPtClntOps* c) : proc(p), client(c) {}

// Only unlinks. The derived part is already gone here and remove() is pure virtual in this class,
// so a derived destructor has to take the breakpoint out of the debuggee itself. Both lists are
// tried because set may no longer tell which one holds it.
IBkPt::~IBkPt() {
    proc->plantedBkPts.remove(this);
    proc->unplantedBkPts.remove(this);
}

IAddrBkPt::IAddrBkPt(W32Proc* p, DbkBkPtClntOps* c, uint32_t a, int32_t len, int32_t kind)
    : IBkPt(p, c), address(a), watchLength(len), watchKind(kind) {}

// Done here while the address and watch still exist; the base destructor then unlinks the object.
IAddrBkPt::~IAddrBkPt() {
    if (set) remove();
}

bool IAddrBkPt::plant() {
    if (!proc->setDataBkPt(this)) return false;
    set = 1;
    pending = 0;
    return true;
}

// On failure set stays 1, so the breakpoint keeps counting as planted and stays in that list.
bool IAddrBkPt::remove() {
    if (!proc->clearDataBkPt(this)) return false;
    set = 0;
    pending = 1;
    return true;
}

int32_t IAddrBkPt::getState(int32_t* pendingOut, uint32_t* flagsOut) {
    if (pendingOut) *pendingOut = pending;
    if (flagsOut) *flagsOut = flags;
    return pending;
}

// The outputs are left untouched when no range is valid, so callers must look at the return value
// first.
int32_t IAddrBkPt::getRange(uint32_t* a, uint32_t* len) {
    if (!rangeValid) return 0;
    if (a) *a = rangeAddress;
    if (len) *len = rangeLength;
    return 1;
}

// The target list follows from set, so plant() or remove() must have updated it before this call.
void W32Proc::moveBkPt(IBkPt* b) {
    plantedBkPts.remove(b);
    unplantedBkPts.remove(b);
    (b->set ? plantedBkPts : unplantedBkPts).append(b);
}

void W32Proc::notifyBkPts() {
    for (RingList* l : {&plantedBkPts, &unplantedBkPts}) {
        ListIter it(*l);
        while (auto* b = static_cast<IBkPt*>(it.next())) {
            // The mark is cleared even when there is no sink or client to tell, so such a change
            // is not reported later.
            if (!b->changed) continue;
            if (sink && b->client) b->client->changed(b->set, b->invalid);
            b->changed = 0;
        }
    }
}

void W32Proc::plantAll() {
    bool any = false;
    // Planted breakpoints take in what arrived since (an exception-event breakpoint arms the
    // modules loaded after it was planted).
    ListIter planted(plantedBkPts);
    while (auto* b = static_cast<IBkPt*>(planted.next())) b->refresh();
    ListIter it(unplantedBkPts);
    while (auto* b = static_cast<IBkPt*>(it.next())) {
        b->refresh();
        // Cleared after refresh() and before plant(), so a mark found below was made by this
        // attempt and not by an earlier one.
        b->changed = 0;
        if (b->plant()) {
            b->changed = 1;
            any = true;
            moveBkPt(b);
        } else if (b->changed) {
            any = true;  // it stays unplanted, but its invalid mark changed
        }
    }
    // Told once at the end, when the moves between the lists are finished, since notifyBkPts walks
    // both lists.
    if (any) notifyBkPts();
}

void W32Proc::removeAll() {
    bool any = false;
    ListIter it(plantedBkPts);
    while (auto* b = static_cast<IBkPt*>(it.next())) {
        b->changed = 0;
        // A breakpoint that cannot be removed keeps set and its place in the planted list, and its
        // client hears nothing.
        if (b->set && b->remove()) {
            b->changed = 1;
            any = true;
            moveBkPt(b);
        }
    }
    if (any) notifyBkPts();
}

DbkAddrBkPt* W32Proc::newAddrBkPt(DbkAddrBkPtClntOps* client, AddrValue addr, int32_t len,
                                  int32_t kind) {
    auto* b = new IAddrBkPt(this, client, addr.offset, len, kind);
    unplantedBkPts.append(b);
    // This retries the other unplanted breakpoints too. In an inactive process the new one waits
    // in the list for a later plantAll.
    if (active) plantAll();
    return b;
}

DbkResultWord W32Proc::delBkPt(DbkBkPt* view) {
    DbkLock lock(dbk, "IProc::delBkPt");
    // The view is found among the process's breakpoints, whichever kind made it.
    for (RingList* l : {&plantedBkPts, &unplantedBkPts}) {
        ListIter it(*l);
        while (auto* b = static_cast<IBkPt*>(it.next()))
            if (view && b->view() == view) {
                // The virtual destructor removes a planted breakpoint from the debuggee and
                // unlinks it. The walk has to end here, as b is gone.
                delete b;
                return DbkResult::ok();
            }
    }
    return DbkResult::error(ERR_NO_SUCH);
}

DbkResultWord W32Proc::delAllBkPts() {
    // Moves what can be removed to the unplanted list, which the loop below empties. That loop
    // ends because deleting an entry unlinks it.
    removeAll();
    while (auto* b = static_cast<IBkPt*>(unplantedBkPts.first())) delete b;
    return DbkResult::ok();
}

}  // namespace dbk
