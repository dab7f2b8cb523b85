// Times computing a module's code pages (statements walked once and handed to their pages)
// against walking every statement once per page, and planting and removing every page's
// statements over a fake memory, for a module file with DWARF; then the event log's append
// and take-out rate.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <vector>

#include "FileBytes.h"
#include "CodePages.h"
#include "LogEvMgr.h"
#include "ModuleSymbols.h"

namespace {

using xtal::FileBytes;

// Plays the debuggee for dbk::CodePages from plain memory, so the timings hold no system calls for
// page access. main points it at the module's statements and fills the pages of the chosen
// sections, then in each run computes the code pages, repeats the work with a walk per page, and
// plants and removes everything. Pages and handlers live here and are shared by the runs, while
// the CodePages object is new in each. The event log part at the end uses none of this.
class Host : public dbk::CodePageHost {
  public:
    // One handler per statement address; n counts how often it was added and not yet removed.
    struct H {
        uint32_t address;
        bool planted = false;
        uint8_t original = 0;
        int n = 0;
    };
    // Clears the low 12 bits: 0x401234 gives 0x401000.
    uint32_t regionBase(uint32_t a) override { return a & ~0xFFFu; }
    bool protect(uint32_t, uint32_t, uint32_t* old) override {
        *old = 0x20;
        return true;
    }
    // A full page is copied, so the key must be a page base that main has already filled.
    bool readPage(uint32_t page, uint8_t* buf) override {
        std::memcpy(buf, mem[page].data(), kPage);
        return true;
    }
    bool writePage(uint32_t page, const uint8_t* buf) override {
        std::memcpy(mem[page].data(), buf, kPage);
        return true;
    }
    // The callback ends the walk early by returning false.
    void enumStmts(StmtFn fn, void* user) override {
        for (const xtal::Statement& s : *stmts)
            if (!fn(user, s.length, s.start)) return;
    }
    // The binary search needs the statements sorted by start. The range is half open: for 0x401000
    // to 0x402000, a statement at 0x401FFE is listed and one at 0x402000 is not. One that starts
    // before the range and reaches into it is not listed either.
    void stmtsInRange(uint32_t start, uint32_t end, std::vector<uint32_t>& out) override {
        auto it = std::lower_bound(stmts->begin(), stmts->end(), start,
                                   [](const xtal::Statement& s, uint32_t a) { return s.start < a; });
        for (; it != stmts->end() && it->start < end; ++it) out.push_back(it->start);
    }
    // try_emplace keeps an existing record, so a second add at the same address only raises its
    // count. Map nodes do not move, so the returned pointer stays valid until the record is
    // erased.
    void* addStmtCallback(uint32_t a) override {
        H& h = hs.try_emplace(a, H{a}).first->second;
        ++h.n;
        return &h;
    }
    // Returns true only when the last use is gone; the record is then erased and the pointer must
    // not be used again.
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
    const std::vector<xtal::Statement>* stmts;
    std::map<uint32_t, std::vector<uint8_t>> mem;
    std::map<uint32_t, H> hs;
};

bool exists(const std::string&) {
    return true;
}

double seconds(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: code_pages module.exe [runs]\n");
        return 2;
    }
    int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    FileBytes file(argv[1]);
    xtal::PeSections pe;
    xtal::ModuleSymbols syms;
    if (!pe.read(file) || !syms.load(file, pe.imageBase, &exists)) {
        std::fprintf(stderr, "no statements in %s\n", argv[1]);
        return 1;
    }
    std::vector<dbk::SectionRange> ranges;
    Host host;
    // Borrowed, not copied: syms has to outlive the host's use of it.
    host.stmts = &syms.statements;
    for (const xtal::PeSection& s : pe.sections) {
        if (!(s.flags & 0x20)) continue;
        ranges.push_back({pe.imageBase + s.rva, s.virtualSize, 1, 0});
        // Keys are rounded down to page bases to match the lookups in readPage and writePage. With
        // image base 0x400000, rva 0x1000 and size 0x2100, the steps 0, 0x1000 and 0x2000 fill
        // pages 0x401000, 0x402000 and 0x403000.
        for (uint32_t a = 0; a < s.virtualSize; a += 4096)
            host.mem[(pe.imageBase + s.rva + a) & ~0xFFFu].assign(4096, 0x90);
    }
    double best = 1e9, bestOld = 1e9, bestPlant = 1e9;
    size_t pages = 0;
    for (int r = 0; r < runs; ++r) {
        auto t0 = std::chrono::steady_clock::now();
        dbk::CodePages cp;
        cp.compute(host, ranges.data(), int32_t(ranges.size()), true);
        best = std::min(best, seconds(t0));
        pages = cp.pages().size();
        // The former way: every statement walked once for every page.
        t0 = std::chrono::steady_clock::now();
        size_t pieces = 0;
        // The break relies on the statements being sorted by start. A statement across a boundary
        // counts for both pages: one at 0x401FFE with length 4 ends at 0x402002, so it overlaps
        // 0x401000 and 0x402000.
        for (const dbk::CodePageRec& p : cp.pages())
            for (const xtal::Statement& s : syms.statements) {
                if (s.start >= p.page + 4096) break;
                if (s.start + s.length <= p.page) continue;
                ++pieces;
            }
        bestOld = std::min(bestOld, seconds(t0));
        // Using the count after the clock is read also keeps the compiler from dropping the walk
        // as dead code.
        if (pieces == 0) std::printf("-");
        // Guard, plant every page, unguard and remove.
        t0 = std::chrono::steady_clock::now();
        cp.guard(host, true, true);
        for (const dbk::CodePageRec& p : cp.pages()) cp.plantPage(host, p.page);
        cp.guard(host, false, true);
        cp.removeAll(host);
        bestPlant = std::min(bestPlant, seconds(t0));
    }
    std::printf("%zu statements, %zu code pages\n", syms.statements.size(), pages);
    std::printf("pages computed, one walk:       %.4f s\n", best);
    std::printf("a walk per page (former):       %.4f s\n", bestOld);
    std::printf("plant and remove every page:    %.4f s\n", bestPlant);

    dbk::HeapLogBlocks blocks;
    dbk::LogEvMgr log(blocks);
    const int n = 1000000;
    auto t0 = std::chrono::steady_clock::now();
    dbk::DbkEventRec rec;
    for (int i = 0; i < n; ++i) {
        log.addText(dbk::DBKEV_DEBUG_STRING, i, 1, "a debug string of some length");
        // Taking one record out after every second append makes the log grow, so it is timed with
        // a backlog: of 1,000,000 appended, about half are left for the loop below.
        if (i % 2) log.getEvent(&rec);
    }
    while (log.getEvent(&rec)) {
    }
    // The time includes draining the backlog, so each record counts once for its append and
    // removal together.
    std::printf("event log: %.0f records in and out per second\n", n / seconds(t0));
    return 0;
}
