// Code-page records: computing the pages and their statement pieces in one pass over the
// module's statements, guarding, and planting or removing a page's statements in one write.
#include "CodePages.h"

#include <algorithm>

namespace dbk {

namespace {

// Keeps one record for each 4,096-byte page of a module's code and moves pages between guarded,
// open and planted with int3 bytes. compute has to come first and takes effect once: it builds the
// records and has record cut the statements into them, after which the other calls reach a page
// through the sorted order_. guard closes pages to access, plantPage opens a single page and
// writes its statement breakpoints, and removePage and removeAll put the bytes back. The handlers
// kept in a record tie planting to removal.
constexpr uint32_t kPage = CodePageHost::kPage;
constexpr uint32_t kPageMask = ~(kPage - 1);

}  // namespace

void CodePages::compute(CodePageHost& host, const SectionRange* ranges, int32_t count,
                        bool hasSymbols) {
    if (computed_) return;
    computed_ = true;
    for (int32_t i = 0; i < count; ++i) {
        const SectionRange& r = ranges[i];
        if (!r.code || r.size == 0) continue;
        // The region base VirtualQueryEx reports is the start's page; anything else is ignored.
        uint32_t first = r.start & kPageMask;
        uint32_t region = host.regionBase(r.start);
        if (region && region <= r.start && r.start - region < kPage) first = region;
        // 64 bits wide, so a range reaching the top of the address space does not wrap to a small
        // end. Start 0x401000 with size 0x2345 ends at 0x403345 and gives the pages 0x401000,
        // 0x402000 and 0x403000.
        uint64_t end = uint64_t(r.start) + r.size;
        for (uint64_t page = first; page < end; page += kPage) {
            CodePageRec rec;
            rec.page = uint32_t(page);
            pages_.push_back(std::move(rec));
        }
    }
    // Two ranges on one page (sections are page-aligned in an image, but nothing enforces it)
    // share one record, so no statement is planted twice.
    std::vector<CodePageRec> unique;
    std::vector<uint32_t> seen;
    for (CodePageRec& p : pages_) {
        if (std::find(seen.begin(), seen.end(), p.page) != seen.end()) continue;
        seen.push_back(p.page);
        unique.push_back(std::move(p));
    }
    pages_.swap(unique);
    // pages_ stays in range order; these sorted indexes are what the binary searches in record and
    // find rely on. pages_ is not resized after this point, so pointers answered by find stay
    // valid.
    order_.resize(pages_.size());
    for (uint32_t i = 0; i < order_.size(); ++i) order_[i] = i;
    std::sort(order_.begin(), order_.end(),
              [this](uint32_t a, uint32_t b) { return pages_[a].page < pages_[b].page; });
    if (!hasSymbols || pages_.empty()) return;
    // One walk over the module's statements; each is cut at page boundaries and its pieces go to
    // the pages that exist.
    host.enumStmts(
        [](void* self, uint32_t length, uint32_t start) {
            static_cast<CodePages*>(self)->record(start, length);
            return true;
        },
        this);
}

// Starts at the first recorded page not below the statement's own and clips to each page in turn:
// 6 bytes at 0x401FFE become 2 bytes on page 0x401000 and 4 on page 0x402000. Parts on pages
// without a record are dropped.
void CodePages::record(uint32_t start, uint32_t length) {
    if (length == 0) return;
    uint64_t end = uint64_t(start) + length;
    auto it = std::lower_bound(order_.begin(), order_.end(), start & kPageMask,
                               [this](uint32_t i, uint32_t page) { return pages_[i].page < page; });
    for (; it != order_.end(); ++it) {
        CodePageRec& p = pages_[*it];
        if (p.page >= end) break;
        uint64_t lo = std::max<uint64_t>(start, p.page);
        uint64_t hi = std::min<uint64_t>(end, uint64_t(p.page) + kPage);
        if (lo >= hi) continue;
        p.pieces.push_back({uint32_t(lo), uint32_t(hi - lo)});
        p.state = 2;
    }
}

CodePageRec* CodePages::find(uint32_t address) {
    uint32_t page = address & kPageMask;
    auto it = std::lower_bound(order_.begin(), order_.end(), page,
                               [this](uint32_t i, uint32_t pg) { return pages_[i].page < pg; });
    if (it == order_.end() || pages_[*it].page != page) return nullptr;
    return &pages_[*it];
}

// allGuarded_ tells that guarding is on, not that each page was closed: where protect fails, the
// record's guarded word stays 0. While it is on, a second call with on changes nothing, whatever
// onlyWithStmts says.
void CodePages::guard(CodePageHost& host, bool on, bool onlyWithStmts) {
    if (on) {
        if (allGuarded_) return;
        for (CodePageRec& p : pages_) {
            if (onlyWithStmts && p.pieces.empty()) continue;
            if (p.guarded) continue;
            uint32_t old = 0;
            if (host.protect(p.page, kNoAccess, &old)) {
                p.oldProtection = old;
                p.guarded = 1;
            } else {
                p.oldProtection = 0;
            }
        }
        allGuarded_ = 1;
        return;
    }
    if (!allGuarded_) return;
    for (CodePageRec& p : pages_) {
        if (!p.guarded) continue;
        uint32_t was = 0;
        if (host.protect(p.page, p.oldProtection, &was)) p.oldProtection = 0;
        p.guarded = 0;
    }
    allGuarded_ = 0;
}

int32_t CodePages::guardedAt(uint32_t address) const {
    if (!allGuarded_) return 0;
    CodePageRec* p = const_cast<CodePages*>(this)->find(address);
    return p ? p->guarded : 0;
}

bool CodePages::plantPage(CodePageHost& host, uint32_t address) {
    CodePageRec* p = find(address);
    if (!p || p->planted || !p->guarded) return true;
    uint32_t was = 0;
    // The guard has to go before plantStmts, because a page with no access cannot be read. It
    // stays lifted even when the planting then fails.
    if (host.protect(p->page, p->oldProtection, &was)) p->oldProtection = 0;
    p->guarded = 0;
    if (p->pieces.empty()) return true;
    if (!plantStmts(host, *p)) return false;
    p->planted = 1;
    return true;
}

bool CodePages::plantStmts(CodePageHost& host, CodePageRec& p) {
    std::vector<uint32_t> addrs;
    for (const CodePageRec::Piece& piece : p.pieces)
        host.stmtsInRange(piece.start, piece.start + piece.length, addrs);
    size_t firstNew = p.handlers.size();
    for (uint32_t a : addrs) {
        // Keeps the offset of each handler within the one-page buffer used below.
        if ((a & kPageMask) != p.page) continue;
        p.handlers.push_back(host.addStmtCallback(a));
    }
    std::vector<uint8_t> buf(kPage);
    auto undo = [&] {
        for (size_t i = firstNew; i < p.handlers.size(); ++i) host.removeStmtCallback(p.handlers[i]);
        p.handlers.resize(firstNew);
    };
    // A page that cannot be read is never written: its bytes would be garbage.
    if (!host.readPage(p.page, buf.data())) {
        undo();
        return false;
    }
    std::vector<void*> marked;
    for (void* h : p.handlers) {
        // A handler planted earlier already has its int3 in the raw page, so saving buf[off] for
        // it would replace the real instruction byte with 0xCC.
        if (host.handlerPlanted(h)) continue;
        uint32_t off = host.handlerAddress(h) - p.page;
        host.setHandlerPlanted(h, true, buf[off]);
        buf[off] = 0xCC;
        marked.push_back(h);
    }
    if (!host.writePage(p.page, buf.data())) {
        // Only the handlers marked in this call are reset; those planted before it still have
        // their int3 in the process.
        for (void* h : marked) host.setHandlerPlanted(h, false, host.handlerOriginal(h));
        undo();
        return false;
    }
    return true;
}

bool CodePages::removePage(CodePageHost& host, uint32_t address) {
    CodePageRec* p = find(address);
    if (!p || !p->planted) return true;
    bool ok = p->pieces.empty() || removeStmts(host, *p);
    p->planted = 0;
    return ok;
}

bool CodePages::removeStmts(CodePageHost& host, CodePageRec& p) {
    std::vector<uint8_t> buf(kPage);
    bool read = host.readPage(p.page, buf.data());
    bool changed = false;
    for (void* h : p.handlers) {
        // The handler's state is read before its callback is taken off, so nothing is asked of the
        // handler afterwards.
        bool planted = host.handlerPlanted(h);
        uint8_t original = host.handlerOriginal(h);
        uint32_t off = host.handlerAddress(h) - p.page;
        // The original byte goes back only when the last callback has left the handler. While
        // another callback remains, the int3 stays in place for it.
        if (!host.removeStmtCallback(h) || !planted) continue;
        if (read) {
            buf[off] = original;
            changed = true;
        }
    }
    p.handlers.clear();
    if (!read) return false;
    return !changed || host.writePage(p.page, buf.data());
}

// removePage stands to the left of the &&, so a failure on one page does not keep the later pages
// from being restored.
bool CodePages::removeAll(CodePageHost& host) {
    bool ok = true;
    for (CodePageRec& p : pages_)
        if (p.planted) ok = removePage(host, p.page) && ok;
    return ok;
}

}  // namespace dbk
