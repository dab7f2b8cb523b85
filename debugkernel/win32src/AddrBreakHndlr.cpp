// Address handlers: planting, callbacks on a hit, stepping a thread over the int3, page summaries.
#include "AddrBreakHndlr.h"

#include <algorithm>

#include "DbgEvThread.h"
#include "IDbk.h"
#include "W32Proc.h"
#include "W32Thread.h"

namespace dbk {

namespace {

// Creates the process's page table on first use. Callers that only search or clean up test
// pageSummaries first, so only planting a callback brings the table into being.
AddrBreakPages& pagesOf(W32Proc* p) {
    if (!p->handlers.pageSummaries) p->handlers.pageSummaries = new AddrBreakPages;
    return *static_cast<AddrBreakPages*>(p->handlers.pageSummaries);
}

// True only while the handler is still in the process's list and not COMPLETED; it guards the
// delHndlr calls below.
bool registered(W32Proc* p, EvHndlr* h) {
    for (EvHndlr* x : p->handlers.list)
        if (x == h) return x->state != COMPLETED;
    return false;
}

}  // namespace

// The owned list holds the ownership; lookup repeats some of the same pointers and must not be
// freed too. A copied summary would delete its handlers twice.
AddrBreakPgSummary::~AddrBreakPgSummary() {
    for (AddrBreakHndlr* h : owned) delete h;
}

AddrBreakHndlr::AddrBreakHndlr(W32Proc* p, uint32_t a)
    : EvHndlr(HK_ADDR_BREAK, p, false), createdAt(int32_t(gEventCounter)), address(a) {
    mask = EV_REDUCE;
}

W32Proc* AddrBreakHndlr::w32proc() const {
    return static_cast<W32Proc*>(proc);
}

int AddrBreakHndlr::start(DbkResult* result) {
    *result = makeDeferred(proc->dbk, this->result);
    return 1;
}

// Asking for the state already in force succeeds without touching memory. The planted flag and the
// saved byte change only after the one-byte write succeeded, so they keep matching what the
// process holds.
bool AddrBreakHndlr::plant(bool on) {
    W32Proc* p = w32proc();
    if (on && !planted) {
        uint8_t byte = 0;
        if (p->readRawMem(address, 1, &byte) != 1) return false;
        static const uint8_t kInt3 = 0xCC;
        int32_t n = 0;
        if (!DbkResult(p->writeMem(address, 1, &kInt3, &n)).isOk() || n != 1) return false;
        original = byte;
        planted = 1;
    } else if (!on && planted) {
        int32_t n = 0;
        if (!DbkResult(p->writeMem(address, 1, &original, &n)).isOk() || n != 1) return false;
        planted = 0;
    }
    return true;
}

// Two reductions matter here: AT_BKPT runs the callbacks, and INSTR_STEP ends a step begun by
// stepOverAddr. Returning 2 means that a further reduction was posted to another handler, so the
// thread is neither resumed nor the event finished here.
int AddrBreakHndlr::handleEvent() {
    EventRecord& e = proc->dbk->currentEvThread->event();
    if (!e.reduceHead) return 1;
    int32_t v = e.reduceHead->value;
    lastReduce = v;
    auto* t = static_cast<W32Thread*>(e.thread);
    W32Proc* p = w32proc();
    if (!t) return 1;
    if (v == INSTR_STEP) {
        if (t->exc.stepOwner != this) return 1;
        t->ctx.setTraceFlag(0);
        // The thread has now executed the original instruction, so the int3 can go back, unless
        // the last callback was removed during the step.
        if (!removed) plant(true);
        t->exc.stepOwner = nullptr;
        // Requesters are served oldest first, one per completed step; the one served decides how
        // the thread goes on.
        if (requesterCount > 0) {
            EvHndlr* r = requesters[0];
            std::copy(requesters + 1, requesters + requesterCount, requesters);
            --requesterCount;
            postReduce(e, this, r, INSTR_STEP, p, t);
            return 2;
        }
        t->resume();
        return 1;
    }
    if (v != AT_BKPT) return 1;
    pendingTarget = nullptr;
    // An int3 leaves the instruction pointer one byte past itself: a hit at 0x401000 reports
    // 0x401001. Backing up lets the original instruction run from its start.
    t->ctx.backUpIP();
    bool stop = false, posted = false;
    // The visited marks let the loop below start over without calling anyone twice for one hit.
    for (CallBack& c : callbacks) c.visited = 0;
    for (size_t i = 0; i < callbacks.size() && !removed;) {
        CallBack& c = callbacks[i];
        if (c.visited || (c.thread && c.thread != t)) {
            ++i;
            continue;
        }
        c.visited = 1;
        size_t before = callbacks.size();
        // A callback may add or remove callbacks, which can move or erase the vector's elements,
        // so it is given a copy.
        CallBack copy = c;
        if (copy.fn(address, &copy, p, t)) stop = true;
        if (pendingTarget) {
            postReduce(e, this, pendingTarget, pendingValue, p, t);
            pendingTarget = nullptr;
            posted = true;
        }
        // A changed size makes the index unreliable, so the scan restarts; a callback added during
        // the hit is still reached in this pass.
        i = callbacks.size() != before ? 0 : i + 1;
    }
    if (posted) return 2;
    if (stop) {
        // A stop reason that is already set is kept.
        if (t->stopReasons == UNKNOWN) t->stopReasons = AT_BP;
        t->exc.lastStoppedAt = address;
        p->finishEvent(NO_CONTINUE);
    } else if (!removed) {
        // The int3 is still in place, so continuing directly would hit it again.
        stepOverAddr(this, t, nullptr);
    } else {
        // The last callback went away during the hit and removeCallback put the original byte
        // back, so no step is needed.
        p->finishEvent(CONTINUE);
    }
    return 1;
}

AddrBreakHndlr* findAddrHndlr(W32Proc* p, uint32_t address, uint32_t length) {
    if (!p->handlers.pageSummaries) return nullptr;
    AddrBreakPages& all = pagesOf(p);
    // The end is 64 bits wide so that a range reaching the top of memory does not wrap to 0. For
    // 0x401FF0 and length 0x20 it is 0x402010, and pages 0x401000 and 0x402000 are searched.
    uint64_t end = uint64_t(address) + (length ? length : 1);
    for (uint64_t page = address & ~0xFFFu; page < end; page += 0x1000) {
        auto it = all.pages.find(uint32_t(page));
        if (it == all.pages.end()) continue;
        for (AddrBreakHndlr* h : it->second.lookup) {
            if (h->address == address) return h;
            if (length && h->address >= address && h->address < end) return h;
        }
    }
    return nullptr;
}

// An address has at most one live handler: a second request joins its callbacks, and plantNow
// counts only when a handler is made.
AddrBreakHndlr* plantCallback(W32Proc* p, uint32_t address, AddrBreakHndlr::Fn fn, void* user,
                              W32Thread* thread, bool plantNow) {
    AddrBreakHndlr* h = findAddrHndlr(p, address);
    if (h) {
        h->callbacks.push_back({fn, user, thread, 0});
        return h;
    }
    AddrBreakPgSummary& s = pagesOf(p).pages[address & ~0xFFFu];
    s.page = address & ~0xFFFu;
    h = new AddrBreakHndlr(p, address);
    h->callbacks.push_back({fn, user, thread, 0});
    s.owned.push_back(h);
    // Keeps lookup sorted, which lets findAddrHndlr return the lowest address in a range first.
    s.lookup.insert(std::lower_bound(s.lookup.begin(), s.lookup.end(), h,
                                     [](const AddrBreakHndlr* a, const AddrBreakHndlr* b) {
                                         return a->address < b->address;
                                     }),
                    h);
    ++s.added;
    addHndlr(p->handlers, h);
    if (plantNow) h->plant(true);
    return h;
}

void removeCallback(W32Proc* p, uint32_t address, AddrBreakHndlr::Fn fn, void* user,
                    W32Thread* thread) {
    AddrBreakHndlr* h = findAddrHndlr(p, address);
    if (!h) return;
    auto& cbs = h->callbacks;
    auto it = std::find_if(cbs.begin(), cbs.end(), [&](const AddrBreakHndlr::CallBack& c) {
        return c.fn == fn && c.user == user && c.thread == thread;
    });
    if (it == cbs.end()) return;
    cbs.erase(it);
    if (!cbs.empty()) return;
    h->plant(false);
    // The object stays in owned until pruneAddrHndlrs, because this may run from a callback while
    // handleEvent is still using the handler.
    h->removed = 1;
    if (registered(p, h)) delHndlr(p->handlers, h, true);
    AddrBreakPgSummary& s = pagesOf(p).pages[address & ~0xFFFu];
    s.lookup.erase(std::remove(s.lookup.begin(), s.lookup.end(), h), s.lookup.end());
    ++s.removedCount;
}

// The int3 must be out before the thread resumes; stepOwner is how handleEvent later recognises
// the step as its own and replants.
void stepOverAddr(AddrBreakHndlr* h, W32Thread* t, EvHndlr* requester) {
    t->exc.stepOwner = h;
    if (requester && h->requesterCount < AddrBreakHndlr::kMaxRequesters)
        h->requesters[h->requesterCount++] = requester;
    t->ctx.setTraceFlag(1);
    h->plant(false);
    t->resume();
}

void pruneAddrHndlrs(W32Proc* p, bool all) {
    if (!p->handlers.pageSummaries) return;
    AddrBreakPages& pages = pagesOf(p);
    if (all) {
        for (auto& [page, s] : pages.pages)
            for (AddrBreakHndlr* h : s.lookup) {
                h->plant(false);
                if (registered(p, h)) delHndlr(p->handlers, h, false);
            }
        // Destroying the table runs each summary's destructor, which frees the live and the
        // removed handlers alike.
        delete &pages;
        p->handlers.pageSummaries = nullptr;
        return;
    }
    for (auto it = pages.pages.begin(); it != pages.pages.end();) {
        AddrBreakPgSummary& s = it->second;
        std::vector<AddrBreakHndlr*> keep;
        for (AddrBreakHndlr* h : s.owned) {
            if (h->removed)
                delete h;
            else
                keep.push_back(h);
        }
        // After the swap owned holds only survivors, so erasing an empty page cannot free a
        // handler again.
        s.owned.swap(keep);
        if (s.owned.empty())
            it = pages.pages.erase(it);
        else
            ++it;
    }
}

// The buffer must hold len bytes read from address. With address 0x401FFE and len 4, a handler at
// 0x402001 restores buf[3].
void hideAddrBreaks(W32Proc* p, uint32_t address, int32_t len, uint8_t* buf) {
    if (!p->handlers.pageSummaries || len <= 0) return;
    uint64_t end = uint64_t(address) + uint32_t(len);
    for (auto& [page, s] : pagesOf(p).pages) {
        if (uint64_t(page) + 0x1000 <= address || page >= end) continue;
        for (AddrBreakHndlr* h : s.lookup)
            if (h->planted && h->address >= address && h->address < end)
                buf[h->address - address] = h->original;
    }
}

void forgetAddrBreaks(W32Proc* p, uint32_t address, uint32_t len) {
    if (!p->handlers.pageSummaries || len == 0) return;
    uint64_t end = uint64_t(address) + len;
    for (auto& [page, s] : pagesOf(p).pages) {
        if (uint64_t(page) + 0x1000 <= address || page >= end) continue;
        // Goes through owned, not lookup, so handlers already removed but not yet pruned are
        // covered too.
        for (AddrBreakHndlr* h : s.owned)
            if (h->address >= address && h->address < end) h->planted = 0;
    }
}

}  // namespace dbk
