// The exception-event breakpoint: arming each module's run-time record, the hook's hit, the
// report for the IDE, and the process's one breakpoint made by setXEvBkPt.
#include "W32XEvBkPt.h"

#include <algorithm>

#include "AddrBreakHndlr.h"
#include "DbkLock.h"
#include "IDbk.h"
#include "ISymTab.h"
#include "JavaThread.h"
#include "SymTab32.h"
#include "W32Proc.h"
#include "W32Thread.h"

namespace dbk {

namespace {

// The callback's user pointer is the W32XEvBkPt that plantHook passed as this. It must be handed
// over as exactly that type, since the class has several bases and a pointer to another base could
// differ in address.
int32_t hookReached(uint32_t address, AddrBreakHndlr::CallBack* cb, W32Proc*, W32Thread* t) {
    return static_cast<W32XEvBkPt*>(cb->user)->hit(address, t);
}

}  // namespace

// Either pointer may be null; the pending state is also the return value.
int32_t IXEvBkPt::getState(int32_t* pendingOut, uint32_t* flagsOut) {
    if (pendingOut) *pendingOut = pending;
    if (flagsOut) *flagsOut = flags;
    return pending;
}

// The hooks call back into this object, so they are removed before it goes. The process's pointer
// is cleared only if it still names this breakpoint, after which setXEvBkPt can make a new one.
W32XEvBkPt::~W32XEvBkPt() {
    if (set) remove();
    if (proc->xevBkPt == this) proc->xevBkPt = nullptr;
}

void W32XEvBkPt::armModules() {
    for (ISymTab* t : proc->symTabs) {
        // The downcast below is valid only for tables of this kind.
        if (t->kind != ISymTab::WIN32_TABLE) continue;
        auto* m = static_cast<SymTab32*>(t);
        std::pair<int32_t, uint32_t> key{m->getIndex(), m->base};
        if (std::find(looked_.begin(), looked_.end(), key) != looked_.end()) continue;
        // Noted before the export search, so a module without the record, or one whose arming
        // failed, is not searched again on each refresh. Only remove or moduleUnloaded makes it
        // eligible again.
        looked_.push_back(key);
        uint32_t record = m->findExport("__DebuggerHookData", nullptr);
        // A module without the record is passed over; one that cannot be read or written stays
        // unarmed.
        if (record && !hooks.armed(record)) hooks.plantModule(*this, record, m->base);
    }
}

// Succeeds even if no module could be armed: the breakpoint counts as set, and refresh arms
// modules that arrive later.
bool W32XEvBkPt::plant() {
    armModules();
    set = 1;
    pending = 0;
    return true;
}

void W32XEvBkPt::refresh() {
    if (set) armModules();
}

bool W32XEvBkPt::remove() {
    hooks.removeAll(*this);
    // Emptied together with the hooks; otherwise the next plant would skip every module seen
    // before and arm nothing.
    looked_.clear();
    set = 0;
    pending = 1;
    return true;
}

void W32XEvBkPt::moduleUnloaded(SymTab32* m) {
    if (!m) return;
    hooks.forgetModule(*this, m->base);
    // Matched by base alone, whatever the index, so that a module loaded later at the same base is
    // searched afresh.
    looked_.erase(std::remove_if(looked_.begin(), looked_.end(),
                                 [&](const auto& k) { return k.second == m->base; }),
                  looked_.end());
}

// The record is copied into the thread at the moment of the hit, and getReport later works from
// that copy. An address that is no hook's, or an unreadable record, answers 0 and the thread does
// not stop.
int32_t W32XEvBkPt::hit(uint32_t address, W32Thread* t) {
    if (!t || !hooks.hit(*this, address, t->xevRecord)) return 0;
    // Assigned, not added: any earlier stop reasons of the thread are replaced.
    t->stopReasons = XEV;
    if (!proc->sink || !client) return 0;
    return client->hit(address, t);
}

// Answers 1 only for a thread of this process that stopped with XEV. The record buffer must hold
// XEvReport::kSize bytes, because both report makers clear that much first.
int32_t W32XEvBkPt::getReport(DbkThread* thread, void* record) {
    DbkLock lock(proc->dbk, "W32XEvBkPt::getReport");
    auto* t = dynamic_cast<IThread*>(thread);
    if (!t || !record || t->proc != proc || !(t->stopReasons & XEV)) return 0;
    auto* out = static_cast<uint8_t*>(record);
    if (t->getVmThread() == 2) {
        auto* j = dynamic_cast<JavaThread*>(t);
        if (!j) return 0;
        makeJavaXEvReport(j->catchAt != 0, j->exceptionClass, out);
        return 1;
    }
    auto* n = dynamic_cast<W32Thread*>(t);
    if (!n) return 0;
    // This object is passed as the XEvHost: the copied record holds only the address of the type
    // name, whose text is read from the debuggee now.
    makeNativeXEvReport(*this, n->xevRecord, out);
    return 1;
}

size_t W32XEvBkPt::read(uint32_t address, void* buf, size_t n) {
    // Starting from 0 makes a failed read count as no bytes; XEvHooks compares the count with the
    // full size to detect partial reads.
    int32_t got = 0;
    proc->readMem(address, int32_t(n), buf, &got);
    return got > 0 ? size_t(got) : 0;
}

size_t W32XEvBkPt::write(uint32_t address, const void* buf, size_t n) {
    int32_t done = 0;
    proc->writeMem(address, int32_t(n), buf, &done);
    return done > 0 ? size_t(done) : 0;
}

bool W32XEvBkPt::plantHook(uint32_t address) {
    return plantCallback(proc, address, &hookReached, this, nullptr, true) != nullptr;
}

void W32XEvBkPt::removeHook(uint32_t address) {
    // Names the same function and user pointer as plantHook did, so the removal matches that
    // callback.
    removeCallback(proc, address, &hookReached, this, nullptr);
}

DbkXEvBkPt* W32Proc::setXEvBkPt(DbkXEvBkPtClntOps* client) {
    DbkLock lock(dbk, "W32Proc::setXEvBkPt");
    // There is one such breakpoint per process: a second call gets the existing one, and its
    // client argument is ignored.
    if (auto* b = static_cast<W32XEvBkPt*>(xevBkPt)) return b;
    auto* b = new W32XEvBkPt(this, client);
    xevBkPt = b;
    unplantedBkPts.append(b);
    // In a process that is not active yet, the breakpoint just waits in unplantedBkPts.
    if (active) plantAll();
    return b;
}

}  // namespace dbk
