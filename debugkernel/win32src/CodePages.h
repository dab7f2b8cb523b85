// The code-page records of one module's symbol table: statement pieces per page, guarding pages
// with no access, and planting or removing a page's statement callbacks with one read and one write.
#pragma once
#include <cstdint>
#include <vector>

#include "SectionRange.h"

namespace dbk {

// What the page records need from the process, the evaluator and the address handlers.
class CodePageHost {
  public:
    static constexpr uint32_t kPage = 4096;

    // The base of the memory region holding address (VirtualQueryEx); 0 when the query fails.
    virtual uint32_t regionBase(uint32_t address) = 0;
    // VirtualProtectEx of one page; *old gets the previous protection. False on failure.
    virtual bool protect(uint32_t page, uint32_t protection, uint32_t* old) = 0;
    // The page's raw bytes (no breakpoint hiding); false unless all 4,096 were read.
    virtual bool readPage(uint32_t page, uint8_t* buf) = 0;
    // Writes the page back whole; false unless all 4,096 were written.
    virtual bool writePage(uint32_t page, const uint8_t* buf) = 0;
    // Every statement of the module, ascending: fn(length, start) answering false ends the walk.
    using StmtFn = bool (*)(void* user, uint32_t length, uint32_t start);
    virtual void enumStmts(StmtFn fn, void* user) = 0;
    // The statement addresses in [start, end).
    virtual void stmtsInRange(uint32_t start, uint32_t end, std::vector<uint32_t>& out) = 0;

    // The address handlers. addStmtCallback puts the statement callback on the handler of the
    // address (made when needed, not planted) and answers it; removeStmtCallback takes it off
    // again and answers whether the handler has no callback left.
    virtual void* addStmtCallback(uint32_t address) = 0;
    virtual bool removeStmtCallback(void* handler) = 0;
    virtual uint32_t handlerAddress(void* handler) = 0;
    virtual bool handlerPlanted(void* handler) = 0;
    virtual uint8_t handlerOriginal(void* handler) = 0;
    virtual void setHandlerPlanted(void* handler, bool planted, uint8_t original) = 0;

  protected:
    ~CodePageHost() = default;
};

// One 4,096-byte code page of a module.
struct CodePageRec {
    struct Piece {
        uint32_t start;
        uint32_t length;
    };
    int32_t guarded = 0;
    int32_t planted = 0;
    uint32_t page = 0;
    int32_t state = 1;  // 1 not yet enumerated, 2 statements recorded
    uint32_t oldProtection = 0;
    std::vector<Piece> pieces;      // each inside the page, ascending
    std::vector<void*> handlers;    // the address handlers planted for the page

    int32_t stmtCount() const { return int32_t(pieces.size()); }
};

class CodePages {
  public:
    static constexpr uint32_t kNoAccess = 0x01;  // PAGE_NOACCESS

    // True once the records exist.
    bool computed() const { return computed_; }
    // Makes the records of the module's code ranges (those marked code); with hasSymbols the
    // statements are enumerated once and each is handed to the pages it touches.
    void compute(CodePageHost& host, const SectionRange* ranges, int32_t count, bool hasSymbols);

    // Guards (on) every page, or only those with statements; unguards every guarded page.
    void guard(CodePageHost& host, bool on, bool onlyWithStmts);
    bool allGuarded() const { return allGuarded_ != 0; }
    // The guarded word of the page holding address; 0 when not all-guarded or no page holds it.
    int32_t guardedAt(uint32_t address) const;

    // Lifts the guard of the address's page and plants its statements. False when the page
    // held statements that could not be planted (the page could not be read or written); then
    // nothing of the page was written and no callback of it is left.
    bool plantPage(CodePageHost& host, uint32_t address);
    // Removes the statements of the address's page. False when the page could not be read or
    // written; the callbacks are gone either way, the bytes unchanged when the read failed.
    bool removePage(CodePageHost& host, uint32_t address);
    // Removes the statements of every planted page; false when one of them failed.
    bool removeAll(CodePageHost& host);

    CodePageRec* find(uint32_t address);
    const std::vector<CodePageRec>& pages() const { return pages_; }

  private:
    void record(uint32_t start, uint32_t length);
    bool plantStmts(CodePageHost& host, CodePageRec& p);
    bool removeStmts(CodePageHost& host, CodePageRec& p);

    std::vector<CodePageRec> pages_;
    std::vector<uint32_t> order_;  // indexes into pages_, ascending page address
    int32_t allGuarded_ = 0;
    bool computed_ = false;
};

}  // namespace dbk
