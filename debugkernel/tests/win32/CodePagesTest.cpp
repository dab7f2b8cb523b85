// Code-page records over a fake memory image of a mingw -g -O0 program: statement pieces and
// planted int3s against GNU objdump's decoded line table, guarding, one read and one write per
// page, and a page that cannot be read never being written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "FileBytes.h"
#include "CodePages.h"
#include "ModuleSymbols.h"

using dbk::CodePageHost;
using dbk::CodePageRec;
using dbk::CodePages;
using dbk::SectionRange;

namespace {

using xtal::FileBytes;

// Runs the code-page records against a fake debuggee and compares the result with objdump's line
// table. FakeProcess stands for the host: it holds pages, protections, statements and address
// handlers, and counts the calls made to it. ProgramPages fills it from a real executable and
// keeps a snapshot for finding changed bytes. The tests follow the order the records need: compute
// cuts statements into page pieces, guard changes protections, plantPage answers a fault and
// removeAll takes the int3s out again. The remaining tests use made-up statement lists for page
// boundaries and a failing write.
constexpr uint32_t kPage = 4096;
constexpr uint32_t kExecuteRead = 0x20;

// A debuggee of pages with protections, a statement list, and address handlers; every call the
// page records make is counted.
class FakeProcess : public CodePageHost {
  public:
    struct Page {
        std::vector<uint8_t> bytes = std::vector<uint8_t>(kPage);
        uint32_t protection = kExecuteRead;
        // Governs writePage as well: a page that cannot be read cannot be written either.
        bool readable = true;
        bool protectable = true;
    };
    struct Handler {
        uint32_t address;
        bool planted = false;
        uint8_t original = 0;
        int callbacks = 0;  // statement callbacks
        // Stands for a user's breakpoint at the same address; while it is set, the handler
        // survives the removal of the last statement callback.
        bool other = false;  // also holds a callback of someone else
    };

    uint32_t regionBase(uint32_t a) override {
        ++queries;
        // Each mapped page answers as a region of its own, and an address without a page gives 0.
        return pages.count(a & ~(kPage - 1)) ? a & ~(kPage - 1) : 0;
    }
    bool protect(uint32_t page, uint32_t prot, uint32_t* old) override {
        ++protects;
        auto it = pages.find(page);
        // On failure *old is left untouched and the protection stays as it was.
        if (it == pages.end() || !it->second.protectable) return false;
        *old = it->second.protection;
        it->second.protection = prot;
        return true;
    }
    bool readPage(uint32_t page, uint8_t* buf) override {
        ++reads;
        auto it = pages.find(page);
        if (it == pages.end() || !it->second.readable) return false;
        std::memcpy(buf, it->second.bytes.data(), kPage);
        return true;
    }
    bool writePage(uint32_t page, const uint8_t* buf) override {
        // Counted before the checks, so a write that fails still shows up; a test that expects no
        // writes thereby proves that none was even tried.
        ++writes;
        auto it = pages.find(page);
        if (it == pages.end() || !it->second.readable) return false;
        std::memcpy(it->second.bytes.data(), buf, kPage);
        return true;
    }
    void enumStmts(StmtFn fn, void* user) override {
        ++walks;
        // The callback receives length before start, the reverse of the order in the list, and
        // ends the walk by returning false.
        for (auto [start, length] : stmts)
            if (!fn(user, length, start)) break;
    }
    void stmtsInRange(uint32_t start, uint32_t end, std::vector<uint32_t>& out) override {
        // Goes by the start address alone, with end excluded: a statement that begins before the
        // range and reaches into it is not returned.
        for (auto [s, length] : stmts)
            if (s >= start && s < end) out.push_back(s);
    }
    void* addStmtCallback(uint32_t a) override {
        // try_emplace keeps a handler that already exists, so a second callback at one address
        // raises the count and does not reset the planted state. Map nodes do not move, which is
        // why the address can be handed out as a handle.
        Handler& h = handlers.try_emplace(a, Handler{a}).first->second;
        ++h.callbacks;
        return &h;
    }
    bool removeStmtCallback(void* p) override {
        auto* h = static_cast<Handler*>(p);
        // The result tells the caller whether the handler is gone. True means the last callback
        // left and nobody else holds it, and the handle is dead from then on; false means it still
        // exists, so its int3 has to stay.
        --h->callbacks;
        if (h->callbacks > 0 || h->other) return false;
        handlers.erase(h->address);
        return true;
    }
    uint32_t handlerAddress(void* h) override { return static_cast<Handler*>(h)->address; }
    bool handlerPlanted(void* h) override { return static_cast<Handler*>(h)->planted; }
    uint8_t handlerOriginal(void* h) override { return static_cast<Handler*>(h)->original; }
    void setHandlerPlanted(void* p, bool planted, uint8_t original) override {
        auto* h = static_cast<Handler*>(p);
        h->planted = planted;
        h->original = original;
    }

    void map(uint32_t address, const uint8_t* data, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            uint32_t a = address + uint32_t(i);
            // Indexing creates a missing page, zero-filled. The low 12 bits choose the byte:
            // 0x401234 is byte 0x234 of page 0x401000.
            pages[a & ~(kPage - 1)].bytes[a & (kPage - 1)] = data[i];
        }
    }
    // Addresses of every 0xCC that differs from the snapshot.
    std::set<uint32_t> int3sSince(const std::map<uint32_t, Page>& before) const {
        std::set<uint32_t> out;
        for (auto& [page, p] : pages)
            for (uint32_t i = 0; i < kPage; ++i)
                if (p.bytes[i] != before.at(page).bytes[i]) {
                    // Any changed byte must have become an int3; another value is a stray write
                    // and fails here.
                    EXPECT_EQ(p.bytes[i], 0xCC) << std::hex << page + i;
                    out.insert(page + i);
                }
        return out;
    }

    // Keyed by the page's first address.
    std::map<uint32_t, Page> pages;
    std::vector<std::pair<uint32_t, uint32_t>> stmts;  // (start, length) ascending
    std::map<uint32_t, Handler> handlers;
    int queries = 0, protects = 0, reads = 0, writes = 0, walks = 0;
};

std::vector<std::string> run(const std::string& cmd) {
    std::vector<std::string> out;
    FILE* p = popen(cmd.c_str(), "r");
    char line[4096];
    while (p && fgets(line, sizeof line, p)) out.emplace_back(line);
    if (p) pclose(p);
    return out;
}

struct Row {
    int line;  // -1: end of a sequence
    uint32_t address;
    bool stmt;
};

// The decoded line rows of the program's own two source files, sequence by sequence.
std::vector<std::vector<Row>> objdumpSequences(const std::string& exe) {
    // One sequence is always open. An end row closes it and opens the next, so after the last end
    // row an empty one is left over, which is dropped at the end.
    std::vector<std::vector<Row>> seqs(1);
    for (const std::string& l : run(std::string(DBK_OBJDUMP) + " --dwarf=decodedline " + exe)) {
        std::istringstream in(l);
        std::vector<std::string> t;
        for (std::string w; in >> w;) t.push_back(w);
        // A row has file, line and a hexadecimal address as its first three columns; headings and
        // blank lines do not.
        if (t.size() < 3 || t[2].rfind("0x", 0) != 0) continue;
        std::string f = t[0].substr(t[0].find_last_of('/') + 1);
        if (f != "lines.c" && f != "helper.c") continue;
        // An end row has a dash in place of the line number and becomes -1. The statement mark is
        // an x in the last column.
        Row r{t[1] == "-" ? -1 : std::stoi(t[1]), uint32_t(std::stoul(t[2], nullptr, 16)),
              t.back() == "x"};
        seqs.back().push_back(r);
        if (r.line < 0) seqs.emplace_back();
    }
    seqs.pop_back();
    return seqs;
}

// Handed to the symbol loader as its test for whether a path exists.
bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The program's sections mapped into the fake process at its image base, its code ranges and
// the statements its DWARF gives.
class ProgramPages : public ::testing::Test {
  protected:
    void SetUp() override {
        exe = std::string(XTAL_FIXTURE_DIR) + "/lines4.exe";
        FileBytes file(exe);
        xtal::PeSections pe;
        ASSERT_TRUE(pe.read(file));
        ASSERT_TRUE(syms.load(file, pe.imageBase, &exists));
        ASSERT_FALSE(syms.statements.empty());
        for (const xtal::PeSection& s : pe.sections) {
            uint32_t start = pe.imageBase + s.rva;
            // Rounded up to whole pages: a virtual size of 0x1234 gives 0x2000.
            uint32_t size = (s.virtualSize + kPage - 1) & ~(kPage - 1);
            // Indexing alone creates the page. All pages of the section exist before its data is
            // copied, so any part not covered by file data stays zero.
            for (uint32_t a = start; a < start + size; a += kPage) proc.pages[a];
            std::vector<uint8_t> data = pe.load(file, s.name.c_str());
            proc.map(start, data.data(), data.size());
            bool code = (s.flags & 0x20) != 0;  // IMAGE_SCN_CNT_CODE
            // The third field marks a range as code. Data sections are passed as well, so that
            // compute has something to leave out.
            ranges.push_back({start, s.virtualSize, code ? 1u : 0u, 0});
            if (code) ++codeRanges, codePages += size / kPage;
        }
        for (const xtal::Statement& st : syms.statements) proc.stmts.push_back({st.start, st.length});
        seqs = objdumpSequences(exe);
        ASSERT_FALSE(seqs.empty());
        // Taken after the image is complete and before a test changes anything; int3sSince and the
        // byte comparisons depend on that.
        original = proc.pages;
    }

    // objdump's is_stmt rows, and among them those that begin a new line of their sequence.
    void expectedStarts(std::set<uint32_t>& any, std::set<uint32_t>& newLine) const {
        for (const auto& seq : seqs) {
            int last = 0;
            for (const Row& r : seq) {
                if (r.line < 0 || !r.stmt) continue;
                any.insert(r.address);
                if (r.line != last) newLine.insert(r.address);
                last = r.line;
            }
        }
    }

    // The last argument says that the module has symbols; the test without symbols calls compute
    // itself with false.
    void compute() { pages.compute(proc, ranges.data(), int32_t(ranges.size()), true); }

    std::string exe;
    xtal::ModuleSymbols syms;
    FakeProcess proc;
    std::vector<SectionRange> ranges;
    int codeRanges = 0;
    uint32_t codePages = 0;
    std::vector<std::vector<Row>> seqs;
    std::map<uint32_t, FakeProcess::Page> original;
    CodePages pages;
};

TEST_F(ProgramPages, StatementPiecesCoverObjdumpsSequencesAfterOneWalk) {
    compute();
    EXPECT_EQ(proc.walks, 1);  // one statement walk for the whole module, whatever its pages
    // One region query per code range, and none for the data ranges.
    EXPECT_EQ(proc.queries, codeRanges);
    EXPECT_EQ(pages.pages().size(), codePages);
    // The pieces, merged, are objdump's sequences from their first statement row to their end.
    std::map<uint32_t, uint32_t> covered;  // start -> end
    for (const CodePageRec& p : pages.pages()) {
        // State 2 marks a page that has statement pieces, state 1 a page that was looked at and
        // has none.
        EXPECT_EQ(p.state, p.pieces.empty() ? 1 : 2);
        for (const CodePageRec::Piece& piece : p.pieces) {
            EXPECT_GE(piece.start, p.page);
            // Computed in 64 bits so that a page at the top of the address space would not wrap to
            // 0.
            EXPECT_LE(uint64_t(piece.start) + piece.length, uint64_t(p.page) + kPage);
            covered[piece.start] = piece.start + piece.length;
        }
    }
    std::vector<std::pair<uint32_t, uint32_t>> merged;
    for (auto [s, e] : covered) {
        // Ranges that touch are joined, which undoes the cut at a page boundary: 0x401FF8 to
        // 0x402000 and 0x402000 to 0x402008 become one range.
        if (!merged.empty() && merged.back().second == s)
            merged.back().second = e;
        else
            merged.push_back({s, e});
    }
    // Keyed by start address, because sequences need not come in address order while the merge
    // below relies on it.
    std::map<uint32_t, uint32_t> wantMap;
    for (const auto& seq : seqs) {
        uint32_t first = 0;
        bool have = false;
        for (const Row& r : seq)
            if (r.stmt && r.line > 0 && !have) first = r.address, have = true;
        // A sequence without any statement row contributes nothing.
        if (have) wantMap[first] = seq.back().address;
    }
    std::vector<std::pair<uint32_t, uint32_t>> want;
    for (auto [s, e] : wantMap) {
        // Sequences that touch are joined here too, as the pieces on the other side cannot show
        // where one sequence ends and the next begins.
        if (!want.empty() && want.back().second == s)
            want.back().second = e;
        else
            want.push_back({s, e});
    }
    EXPECT_EQ(merged, want);
}

TEST_F(ProgramPages, AFaultInOneGuardedPagePlantsObjdumpsStatementsThereOnly) {
    compute();
    // The second argument turns guarding on or off; the third limits it to pages that have
    // statements.
    pages.guard(proc, true, true);
    ASSERT_TRUE(pages.allGuarded());
    std::vector<uint32_t> withStmts;
    for (const CodePageRec& p : pages.pages()) {
        EXPECT_EQ(proc.pages[p.page].protection, p.pieces.empty() ? kExecuteRead : 0x01u);
        // An address inside the page, not just its start, must lead to the page's record.
        EXPECT_EQ(pages.guardedAt(p.page + 100), p.pieces.empty() ? 0 : 1);
        if (!p.pieces.empty()) withStmts.push_back(p.page);
    }
    ASSERT_FALSE(withStmts.empty());
    std::set<uint32_t> any, newLine;
    expectedStarts(any, newLine);
    // The main function's first statement, as objdump gives it, faults.
    uint32_t fault = *newLine.begin();
    uint32_t page = fault & ~(kPage - 1);
    // Earlier calls have already counted, so the checks below use differences.
    int reads = proc.reads, writes = proc.writes;
    ASSERT_TRUE(pages.plantPage(proc, fault));
    EXPECT_EQ(proc.reads - reads, 1);
    EXPECT_EQ(proc.writes - writes, 1);
    // The old protection is back, so the program can run on into the planted int3s.
    EXPECT_EQ(proc.pages[page].protection, kExecuteRead);
    EXPECT_EQ(pages.find(fault)->planted, 1);
    std::set<uint32_t> planted = proc.int3sSince(original);
    // Every planted int3 has its handler, and no handler exists without one.
    EXPECT_EQ(planted.size(), proc.handlers.size());
    ASSERT_GE(planted.size(), 3u);
    for (uint32_t a : planted) {
        EXPECT_EQ(a & ~(kPage - 1), page);
        // The planted set is bounded from both sides: each address must be a statement row, and
        // the loop below demands each new line's start in this page. Statement rows that repeat a
        // line may be planted or not.
        EXPECT_TRUE(any.count(a)) << std::hex << a << " is no statement row of objdump";
    }
    for (uint32_t a : newLine) {
        if ((a & ~(kPage - 1)) != page) continue;
        EXPECT_TRUE(planted.count(a)) << std::hex << a;
    }
    // Every other page with statements is still guarded.
    for (uint32_t other : withStmts) {
        if (other == page) continue;
        EXPECT_EQ(proc.pages[other].protection, 0x01u);
    }
    // A second fault in the planted page changes nothing.
    ASSERT_TRUE(pages.plantPage(proc, fault + 1));
    EXPECT_EQ(proc.writes - writes, 1);
    // The handlers keep the original bytes.
    for (auto& [a, h] : proc.handlers) EXPECT_EQ(h.original, original[page].bytes[a - page]);
}

TEST_F(ProgramPages, UnguardAndRemoveLeaveTheImageAsItWas) {
    compute();
    pages.guard(proc, true, true);
    std::set<uint32_t> any, newLine;
    expectedStarts(any, newLine);
    ASSERT_TRUE(pages.plantPage(proc, *newLine.begin()));
    // A breakpoint of the user's on a statement that the page planted too.
    uint32_t user = *proc.int3sSince(original).begin();
    proc.handlers.at(user).other = true;
    // Lifts the guard from the pages that did not fault; the faulting page lost its guard when it
    // was planted.
    pages.guard(proc, false, true);
    EXPECT_FALSE(pages.allGuarded());
    int reads = proc.reads, writes = proc.writes;
    ASSERT_TRUE(pages.removeAll(proc));
    // One page was planted, so one read and one write must do for all its int3s together.
    EXPECT_EQ(proc.reads - reads, 1);
    EXPECT_EQ(proc.writes - writes, 1);
    std::set<uint32_t> left = proc.int3sSince(original);
    EXPECT_EQ(left, std::set<uint32_t>{user});  // only the user's int3 stays
    ASSERT_EQ(proc.handlers.size(), 1u);
    // The user's int3 rightly stays, so the test puts that byte back by hand before comparing the
    // whole image with the snapshot.
    proc.pages[user & ~(kPage - 1)].bytes[user & (kPage - 1)] =
        original[user & ~(kPage - 1)].bytes[user & (kPage - 1)];
    for (auto& [page, p] : proc.pages) {
        EXPECT_EQ(p.protection, original[page].protection) << std::hex << page;
        EXPECT_EQ(p.bytes, original[page].bytes) << std::hex << page;
    }
    // The records must be back to unplanted and unguarded as well, and hold no handles, since
    // those may refer to erased handlers.
    for (const CodePageRec& p : pages.pages()) {
        EXPECT_EQ(p.planted, 0);
        EXPECT_EQ(p.guarded, 0);
        EXPECT_TRUE(p.handlers.empty());
    }
}

TEST_F(ProgramPages, APageThatCannotBeReadIsNeverWritten) {
    compute();
    pages.guard(proc, true, true);
    std::set<uint32_t> any, newLine;
    expectedStarts(any, newLine);
    uint32_t fault = *newLine.begin();
    uint32_t page = fault & ~(kPage - 1);
    // Set after guarding, so the guard itself succeeds and the read is the first thing to fail.
    proc.pages[page].readable = false;
    int writes = proc.writes;
    EXPECT_FALSE(pages.plantPage(proc, fault));
    EXPECT_EQ(proc.writes, writes);
    EXPECT_TRUE(proc.handlers.empty());  // no callback stays behind without its int3
    EXPECT_EQ(pages.find(fault)->planted, 0);
    // The guard is off although planting failed; otherwise the same access would fault again.
    EXPECT_EQ(pages.find(fault)->guarded, 0);
    EXPECT_EQ(proc.pages[page].bytes, original[page].bytes);
}

TEST_F(ProgramPages, AModuleWithoutSymbolsIsGuardedOnlyWhenAllPagesAreAsked) {
    pages.compute(proc, ranges.data(), int32_t(ranges.size()), false);
    // Without symbols the statement list is not walked at all, though the page records are still
    // made.
    EXPECT_EQ(proc.walks, 0);
    ASSERT_EQ(pages.pages().size(), codePages);
    for (const CodePageRec& p : pages.pages()) EXPECT_TRUE(p.pieces.empty());
    pages.guard(proc, true, true);
    // No page has pieces, so a guard limited to pages with statements changes no protection.
    EXPECT_EQ(proc.protects, 0);
    pages.guard(proc, false, true);
    pages.guard(proc, true, false);
    for (const CodePageRec& p : pages.pages()) EXPECT_EQ(proc.pages[p.page].protection, 0x01u);
    // A fault there lifts the guard and plants nothing.
    EXPECT_TRUE(pages.plantPage(proc, pages.pages()[0].page));
    EXPECT_EQ(proc.writes, 0);
    EXPECT_EQ(proc.pages[pages.pages()[0].page].protection, kExecuteRead);
}

// Statement lists made up to show the cutting at page boundaries.
TEST(CodePagesCut, StatementsAreCutAtPageBoundaries) {
    FakeProcess proc;
    for (uint32_t a = 0x401000; a < 0x404000; a += kPage) proc.pages[a];
    proc.pages[0x402000].protectable = false;
    // The first range ends at 0x403800 and so touches three pages; the second lies in the third of
    // them, and the last is not code and gives no page.
    SectionRange r[] = {{0x401000, 0x2800, 1, 0}, {0x403000, 0x10, 1, 0}, {0x410000, 0x100, 0, 0}};
    proc.stmts = {{0x400FF0, 0x20},    // starts before the first page
                  {0x401100, 0x10},
                  {0x401FF8, 0x10},    // straddles into the second page
                  {0x402FFC, 0x1008},  // reaches over the third page into the fourth
                  {0x404100, 0x10}};   // beyond every page
    CodePages pages;
    pages.compute(proc, r, 3, true);
    EXPECT_EQ(proc.walks, 1);
    ASSERT_EQ(pages.pages().size(), 3u);  // the second range shares the third page
    // The first statement runs from 0x400FF0 to 0x401010, of which 0x10 bytes lie in the first
    // page. The one at 0x402FFC ends at 0x404004: 4 bytes go to the second page, 0x1000 to the
    // third, and the last 4 have no page and are dropped.
    const std::map<uint32_t, std::vector<std::pair<uint32_t, uint32_t>>> want = {
        {0x401000, {{0x401000, 0x10}, {0x401100, 0x10}, {0x401FF8, 0x8}}},
        {0x402000, {{0x402000, 0x8}, {0x402FFC, 0x4}}},
        {0x403000, {{0x403000, 0x1000}}},
    };
    for (const CodePageRec& p : pages.pages()) {
        std::vector<std::pair<uint32_t, uint32_t>> got;
        for (auto piece : p.pieces) got.push_back({piece.start, piece.length});
        auto it = want.find(p.page);
        EXPECT_EQ(got, it == want.end() ? decltype(got){} : it->second) << std::hex << p.page;
    }
    // The page whose protection cannot be changed stays unguarded and is never planted.
    pages.guard(proc, true, true);
    EXPECT_EQ(pages.guardedAt(0x402010), 0);
    // No old protection was obtained, so none is recorded that could be restored later.
    EXPECT_EQ(pages.find(0x402010)->oldProtection, 0u);
    EXPECT_TRUE(pages.plantPage(proc, 0x402010));
    EXPECT_EQ(pages.find(0x402010)->planted, 0);
    EXPECT_EQ(proc.writes, 0);
    // An address outside all records counts as unguarded.
    EXPECT_EQ(pages.guardedAt(0x405000), 0);
}

TEST(CodePagesCut, AFailedWriteLeavesNoHandlerMarkedPlanted) {
    FakeProcess proc;
    proc.pages[0x401000];
    SectionRange r[] = {{0x401000, 0x1000, 1, 0}};
    proc.stmts = {{0x401010, 4}, {0x401014, 4}};
    CodePages pages;
    pages.compute(proc, r, 1, true);
    pages.guard(proc, true, true);
    FakeProcess::Page saved = proc.pages[0x401000];
    // The write fails when the page vanishes between the read and the write.
    struct Vanish : CodePageHost {
        FakeProcess& p;
        explicit Vanish(FakeProcess& p) : p(p) {}
        uint32_t regionBase(uint32_t a) override { return p.regionBase(a); }
        bool protect(uint32_t pg, uint32_t prot, uint32_t* old) override {
            return p.protect(pg, prot, old);
        }
        bool readPage(uint32_t pg, uint8_t* b) override { return p.readPage(pg, b); }
        // The only call not passed on to the real fake, so reading and adding callbacks work and
        // just the write fails.
        bool writePage(uint32_t, const uint8_t*) override { return false; }
        void enumStmts(StmtFn fn, void* u) override { p.enumStmts(fn, u); }
        void stmtsInRange(uint32_t s, uint32_t e, std::vector<uint32_t>& o) override {
            p.stmtsInRange(s, e, o);
        }
        void* addStmtCallback(uint32_t a) override { return p.addStmtCallback(a); }
        bool removeStmtCallback(void* h) override { return p.removeStmtCallback(h); }
        uint32_t handlerAddress(void* h) override { return p.handlerAddress(h); }
        bool handlerPlanted(void* h) override { return p.handlerPlanted(h); }
        uint8_t handlerOriginal(void* h) override { return p.handlerOriginal(h); }
        void setHandlerPlanted(void* h, bool on, uint8_t o) override {
            p.setHandlerPlanted(h, on, o);
        }
    } vanish(proc);
    EXPECT_FALSE(pages.plantPage(vanish, 0x401010));
    // The callbacks were added before the write was tried, so its failure must take both out
    // again; with one left, a handler would exist for an int3 that is not in memory.
    EXPECT_TRUE(proc.handlers.empty());
    EXPECT_EQ(pages.find(0x401010)->planted, 0);
    EXPECT_EQ(proc.pages[0x401000].bytes, saved.bytes);
}

}  // namespace
