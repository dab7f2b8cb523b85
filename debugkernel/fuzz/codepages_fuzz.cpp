// Fuzzes the code-page records with made-up code ranges and statement lists (as a module's
// DWARF might give them): computing the pages, guarding, planting and removing every page over
// a sparse fake memory, after which no int3 of the mechanism may be left.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "CodePages.h"

namespace {

class Host : public dbk::CodePageHost {
  public:
    struct H {
        uint32_t address;
        bool planted = false;
        uint8_t original = 0;
        int n = 0;
    };
    uint32_t regionBase(uint32_t a) override { return a & ~0xFFFu; }
    bool protect(uint32_t page, uint32_t, uint32_t* old) override {
        *old = 0x20;
        return (page >> 12) % 5 != 3;
    }
    bool readPage(uint32_t page, uint8_t* buf) override {
        if ((page >> 12) % 7 == 5) return false;
        auto it = mem.find(page);
        if (it == mem.end()) std::memset(buf, 0x90, kPage);
        else std::memcpy(buf, it->second.data(), kPage);
        return true;
    }
    bool writePage(uint32_t page, const uint8_t* buf) override {
        mem[page].assign(buf, buf + kPage);
        return true;
    }
    void enumStmts(StmtFn fn, void* user) override {
        for (auto [s, n] : stmts)
            if (!fn(user, n, s)) return;
    }
    void stmtsInRange(uint32_t start, uint32_t end, std::vector<uint32_t>& out) override {
        for (auto [s, n] : stmts)
            if (s >= start && s < end) out.push_back(s);
    }
    void* addStmtCallback(uint32_t a) override {
        H& h = hs.try_emplace(a, H{a}).first->second;
        ++h.n;
        return &h;
    }
    bool removeStmtCallback(void* p) override {
        auto* h = static_cast<H*>(p);
        if (--h->n > 0) return false;
        hs.erase(h->address);
        return true;
    }
    uint32_t handlerAddress(void* h) override { return static_cast<H*>(h)->address; }
    bool handlerPlanted(void* h) override { return static_cast<H*>(h)->planted; }
    uint8_t handlerOriginal(void* h) override { return static_cast<H*>(h)->original; }
    void setHandlerPlanted(void* p, bool on, uint8_t o) override {
        static_cast<H*>(p)->planted = on;
        static_cast<H*>(p)->original = o;
    }
    std::map<uint32_t, std::vector<uint8_t>> mem;
    std::vector<std::pair<uint32_t, uint32_t>> stmts;
    std::map<uint32_t, H> hs;
};

uint32_t word(const uint8_t*& p, const uint8_t* end) {
    uint32_t v = 0;
    for (int i = 0; i < 4 && p < end; ++i) v |= uint32_t(*p++) << (8 * i);
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint8_t* p = data;
    const uint8_t* end = data + size;
    Host host;
    std::vector<dbk::SectionRange> ranges;
    int nr = p < end ? *p++ % 4 + 1 : 1;
    for (int i = 0; i < nr; ++i) {
        uint32_t start = 0x400000 + (word(p, end) & 0xFFFFF);
        uint32_t len = word(p, end) % 0x8000;
        ranges.push_back({start, len, uint32_t(i != 3), 0});
    }
    uint32_t at = 0x3FF000;
    while (p + 3 <= end && host.stmts.size() < 400) {
        at += word(p, end) % 0x300;
        uint32_t len = p < end ? *p++ : 1;
        if (len > 0xF0) len = 0xFFFFFFFFu - at + (len - 0xF0);  // wraps past the top
        host.stmts.push_back({at, len});
    }
    dbk::CodePages pages;
    pages.compute(host, ranges.data(), int32_t(ranges.size()), true);
    pages.guard(host, true, size % 2 != 0);
    for (const dbk::CodePageRec& r : pages.pages()) {
        pages.guardedAt(r.page);
        pages.plantPage(host, r.page + 17);
    }
    pages.guard(host, false, true);
    pages.removeAll(host);
    // Nothing of the mechanism is left: every handler gone, every written page free of int3s
    // that were not there before (the fake's unwritten bytes are 0x90).
    if (!host.hs.empty()) abort();
    for (auto& [page, bytes] : host.mem)
        for (uint8_t b : bytes)
            if (b != 0x90) abort();
    return 0;
}
