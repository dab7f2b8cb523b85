// The symbol table of one module of a Win32 debuggee: its file, base, section ranges, the
// evaluator's index, the view's queries and the export lookup in the debuggee.
#pragma once
#include <windows.h>

#include <cstdint>

#include "CodePages.h"
#include "ISymTab.h"
#include "SectionRange.h"

namespace dbk {

class Eval32;

class SymTab32 : public ISymTab {
  public:
    // Answers non-zero to go on.
    using ExportCallback = int32_t (*)(const char* name, uint32_t address);

    // Takes the file handle (closed with the table) and the range block and list (freed).
    SymTab32(Eval32* eval, int32_t index, int32_t hasSymbols, uint32_t base, HANDLE file,
             uint32_t entryPoint, int32_t rangeCount, SectionRange** ranges);
    ~SymTab32() override;
    SymTab32(const SymTab32&) = delete;
    SymTab32& operator=(const SymTab32&) = delete;

    // Guards (on) the table's code pages, or only those with statements; unguards them (off).
    int32_t guardCode(int32_t on, int32_t onlyWithStmts) override;
    int32_t getFuncEntryPoints(uint32_t* buf, int32_t count) override;
    int32_t getFileCnt() override;
    int32_t getFileName(int32_t file, char* buf, int32_t len) override;
    int32_t setFileName(int32_t file, const char* name) override;
    int32_t getCompUnitCnt() override;
    int32_t getCompUnitNames(int32_t unit, char* buf, int32_t len) override;
    int32_t getCompUnitEntryPoints(int32_t, uint32_t*, int32_t) override { return 0; }

    // With a callback: every export that is not a forwarder, in name-table order, until the
    // callback answers 0; answers the names visited plus 1. Without: the address of name (a
    // forwarder followed into its module when that is loaded), 0 when unknown.
    uint32_t findExport(const char* name, ExportCallback cb);
    // Whether address lies in one of the table's ranges.
    bool covers(uint32_t address) const;

    // The code pages: computed on first use; the guarded word of the address's page; planting
    // the statements of the address's page (false when they could not be planted); removing
    // the statements of every page (false when a page could not be restored).
    void computePages();
    int32_t guardedAt(uint32_t address);
    bool plantPage(uint32_t address);
    bool removePage(uint32_t address);
    bool removeStmts();
    CodePages pages;

    HANDLE file;
    uint32_t base;
    Eval32* eval;
    int32_t rangeCount;
    SectionRange** ranges;
};

}  // namespace dbk
