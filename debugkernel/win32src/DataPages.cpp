// Data watches: fragments per page, protecting and opening pages, and deciding about hits
// before and after the faulting instruction runs.
#include "DataPages.h"

#include <algorithm>

namespace dbk {

// Watches data by closing its pages and handling the faults that follow. add splits a watch into
// one fragment per page and protects the pages; remove undoes this. An access passes through
// beginFault, which records it and opens the page, onFault, which asks the touched watches before
// the instruction runs, and onStepDone, which compares saved values and closes the page again.
// These three share one record of the pending access, so they must run in that order. Page records
// are owned here and freed by the destructor, which leaves page protections as they are.
DataPages::~DataPages() {
    for (DataPageInfo* p : pages_) delete p;
}

DataPageInfo* DataPages::find(uint32_t address) {
    uint32_t page = address & ~(kPage - 1);
    auto it = std::lower_bound(pages_.begin(), pages_.end(), page,
                               [](const DataPageInfo* p, uint32_t pg) { return p->page < pg; });
    return it != pages_.end() && (*it)->page == page ? *it : nullptr;
}

bool DataPages::armed(const DataWatch* w) const {
    for (const DataPageInfo* p : pages_)
        for (const DataPageFrag& f : p->frags)
            if (f.watch == w) return true;
    return false;
}

void DataPages::protect(DataPageHost& host, DataPageInfo& p) {
    if (p.isProtected) return;
    // Read-only is enough when the page holds nothing but write watches; a single watch of another
    // kind needs no access, so that reads fault too.
    bool allWrite = std::all_of(p.frags.begin(), p.frags.end(),
                                [](const DataPageFrag& f) { return f.watch->kind == 1; });
    uint32_t old = 0;
    if (host.protect(p.page, allWrite ? kReadOnly : kNoAccess, &old)) {
        p.previous = old;
        p.isProtected = 1;
    }
}

void DataPages::unprotect(DataPageHost& host, DataPageInfo& p) {
    if (!p.isProtected) return;
    uint32_t was = 0;
    if (host.protect(p.page, p.previous, &was)) p.isProtected = 0;
}

bool DataPages::add(DataPageHost& host, DataWatch* w) {
    if (w->length == 0 || armed(w)) return false;
    uint64_t end = uint64_t(w->address) + w->length;
    for (uint64_t a = w->address; a < end;) {
        uint32_t page = uint32_t(a) & ~(kPage - 1);
        // Cuts the watch at the page end: 4 bytes at 0x402FFE become 2 bytes at 0x402FFE and 2 at
        // 0x403000. So no fragment is longer than the buffer in check.
        uint64_t stop = std::min<uint64_t>(end, uint64_t(page) + kPage);
        DataPageInfo* p = find(page);
        if (!p) {
            p = new DataPageInfo;
            p->page = page;
            pages_.insert(std::lower_bound(pages_.begin(), pages_.end(), page,
                                           [](const DataPageInfo* x, uint32_t pg) {
                                               return x->page < pg;
                                           }),
                          p);
        }
        p->frags.push_back({w, uint32_t(a), uint32_t(stop - a)});
        // A page that was read-only for write watches must now also stop reads.
        if (p->isProtected && w->kind != 1) {
            // protect returns early on a protected page, and lifting first also makes it save the
            // page's own protection as previous instead of read-only.
            unprotect(host, *p);
        }
        protect(host, *p);
        a = stop;
    }
    ++watches_;
    return true;
}

bool DataPages::remove(DataPageHost& host, DataWatch* w) {
    bool found = false;
    for (size_t i = 0; i < pages_.size();) {
        DataPageInfo* p = pages_[i];
        size_t before = p->frags.size();
        p->frags.erase(std::remove_if(p->frags.begin(), p->frags.end(),
                                      [w](const DataPageFrag& f) { return f.watch == w; }),
                       p->frags.end());
        if (p->frags.size() != before) found = true;
        if (p->frags.empty()) {
            // The record is about to be deleted, so the pending access must not keep pointing at
            // it.
            if (faultPage_ == p) faultPage_ = nullptr;
            unprotect(host, *p);
            delete p;
            pages_.erase(pages_.begin() + long(i));
            // The next record has moved into slot i, so i is not advanced.
            continue;
        }
        ++i;
    }
    if (found) --watches_;
    return found;
}

bool DataPages::check(DataPageHost& host, const DataPageFrag& f, uint32_t& value) {
    uint8_t buf[kPage];
    if (!host.read(f.start, buf, f.length)) return false;
    value = 0;
    // Folds the bytes into one 32-bit word, the lowest byte first: 01 02 03 04 05 gives 0x04030201
    // ^ 0x05 = 0x04030204.
    for (uint32_t i = 0; i < f.length; ++i) value ^= uint32_t(buf[i]) << (8 * (i % 4));
    return true;
}

bool DataPages::beginFault(DataPageHost& host, uint32_t fault, bool write, uint32_t instruction,
                           void* thread) {
    DataPageInfo* p = find(fault);
    if (!p) return false;
    fault_ = fault;
    write_ = write ? 1 : 0;
    instruction_ = instruction;
    thread_ = thread;
    faultPage_ = p;
    unprotect(host, *p);
    return true;
}

bool DataPages::onFault(DataPageHost& host, HitFn hit, void* user) {
    if (!faultPage_) return false;
    bool stop = false;
    // The hit calls may remove watches; walk a copy of the fragments.
    std::vector<DataPageFrag> frags = faultPage_->frags;
    for (DataPageFrag& f : faultPage_->frags) {
        // A read faulted, yet the same instruction may also write here, and with the page open
        // that raises no second fault. The value from before the step lets onStepDone notice the
        // change. It is stored in the page's own fragment, not in the copy.
        if (f.watch->kind == 1 && !write_) {
            uint32_t v = 0;
            if (check(host, f, v)) {
                f.check = v;
                f.pending = 1;
            }
        }
    }
    for (const DataPageFrag& f : frags) {
        // Unsigned, so a fault below the fragment wraps to a large number and is skipped like one
        // past its end. Other data on the page thus causes faults but no hits.
        if (fault_ - f.start >= f.length) continue;
        if (f.watch->kind == 1 && !write_) continue;
        f.watch->hitAddress = fault_;
        f.watch->hitWrite = write_;
        // The loop goes on after a hit that wants to stop, so each touched watch is asked.
        if (hit(user, f.watch, instruction_, thread_)) stop = true;
        f.watch->hitAddress = 0;
        f.watch->hitWrite = 0;
    }
    return stop;
}

bool DataPages::onStepDone(DataPageHost& host, HitFn hit, void* user) {
    DataPageInfo* p = faultPage_;
    // Forgotten before the hit calls, so faultPending already answers false while they run.
    faultPage_ = nullptr;
    if (!p) return false;
    bool stop = false;
    std::vector<DataPageFrag> changed;
    for (DataPageFrag& f : p->frags) {
        if (!f.pending) continue;
        f.pending = 0;
        uint32_t v = 0;
        // Copied out because a hit call may remove watches and with them the page record; p is not
        // used once the calls begin.
        if (check(host, f, v) && v != f.check) changed.push_back(f);
    }
    // The page is watched again before the IDE is asked, so a stop leaves it protected.
    if (!p->frags.empty()) protect(host, *p);
    for (const DataPageFrag& f : changed) {
        f.watch->hitAddress = fault_;
        // The recorded access was a read, but a changed value proves a write, so the hit is
        // reported as one.
        f.watch->hitWrite = 1;
        if (hit(user, f.watch, instruction_, thread_)) stop = true;
        f.watch->hitAddress = 0;
        f.watch->hitWrite = 0;
    }
    fault_ = 0;
    thread_ = nullptr;
    return stop;
}

}  // namespace dbk
