// A Win32 module's symbol table: the view's queries forwarded to the evaluator, and the export
// lookup in the debuggee's image of the module.
#include "SymTab32.h"

#include <cstring>

#include "DbkLock.h"
#include "DebuggeeMemory.h"
#include "Eval32.h"
#include "IDbk.h"
#include "W32Proc.h"

namespace dbk {

namespace {

// The debuggee's memory as the evaluator host reads it (IProc::readMem, breakpoints hidden).
class HostBytes : public DebuggeeMemory {
  public:
    explicit HostBytes(Eval32* e) : e_(e) {}
    size_t readRaw(uint32_t address, void* buf, size_t n) override {
        int32_t got = e_->readMem(address, buf, int32_t(n));
        // A zero or negative answer from readMem becomes 0, because a negative count cast to
        // size_t would look like a huge successful read.
        return got > 0 ? size_t(got) : 0;
    }

  private:
    Eval32* e_;
};

// "MODULE" of a forwarder names the table whose module name is MODULE plus an extension.
bool sameModule(const char* table, const char* forward) {
    size_t n = std::strlen(forward);
    // A table name shorter than the forwarder's is refused first, so that the copy and the look at
    // table[n] stay inside the table's string.
    if (lstrlenA(table) < int(n)) return false;
    char head[256];
    std::memcpy(head, table, n);
    head[n] = 0;
    // The character after the matched part must end the name or start an extension: KERNEL32
    // matches kernel32.dll, whose character 8 is a dot, but not KERNEL32X.DLL. Case is ignored.
    return lstrcmpiA(head, forward) == 0 && (table[n] == 0 || table[n] == '.');
}

class Forwarder : public ForwardResolver {
  public:
    explicit Forwarder(W32Proc* p) : p_(p) {}
    // The first Win32 table with a matching name decides, even if the export is missing there.
    // This resolver and the depth are handed on, so a forwarder that leads to another forwarder is
    // followed the same way. A module with no table gives 0.
    uint32_t resolve(const char* module, const char* name, int depth) override {
        for (ISymTab* t : p_->symTabs) {
            if (t->kind != ISymTab::WIN32_TABLE || !sameModule(t->moduleName, module)) continue;
            auto* s = static_cast<SymTab32*>(t);
            HostBytes mem(s->eval);
            return findModuleExport(mem, s->base, name, this, depth);
        }
        return 0;
    }

  private:
    W32Proc* p_;
};

// The callback of the export walk in progress. visitExport takes it from here and ignores its user
// word, so findExport has to set it before the walk starts.
SymTab32::ExportCallback gExportCallback = nullptr;

int32_t visitExport(void*, const char* name, uint32_t address) {
    return gExportCallback(name, address);
}

}  // namespace

SymTab32::SymTab32(Eval32* e, int32_t idx, int32_t syms, uint32_t b, HANDLE f, uint32_t entry,
                   int32_t count, SectionRange** list)
    : ISymTab(e->proc, WIN32_TABLE, "", idx),
      file(f),
      base(b),
      eval(e),
      rangeCount(count),
      ranges(list) {
    hasSyms = syms;
    entryPoint = entry;
}

// The evaluator's table is unloaded only if this one got an index and the evaluator can still be
// fetched.
SymTab32::~SymTab32() {
    if (file) CloseHandle(file);
    if (index >= 0)
        if (DbEval32* e = eval->fetch()) e->unloadSymTab(index, 1);
    if (ranges) {
        // The ranges lie in one block that the first list entry points to, so freeing that entry
        // frees them all; the pointer list is a separate allocation and goes last.
        delete[] ranges[0];
        delete[] ranges;
    }
}

bool SymTab32::covers(uint32_t address) const {
    // The unsigned difference tests both ends at once. With start 0x401000 and size 0x1000,
    // address 0x401FFF gives 0xFFF and is inside, 0x402000 gives 0x1000 and is outside, and
    // 0x400FFF wraps to 0xFFFFFFFF and is outside too.
    for (int32_t i = 0; i < rangeCount; ++i)
        if (address - ranges[i]->start < ranges[i]->size) return true;
    return false;
}

int32_t SymTab32::getFuncEntryPoints(uint32_t* buf, int32_t count) {
    DbkLock lock(eval->dbk, "SymTab32::getFuncEntryPoints");
    DbEval32* e = eval->fetch();
    // With no evaluator to fetch, the query answers 0 entries, as the other counting queries do.
    return e ? e->getFuncEntryPoints(index, buf, count) : 0;
}

int32_t SymTab32::getFileCnt() {
    DbkLock lock(eval->dbk, "SymTab32::getFileCnt");
    DbEval32* e = eval->fetch();
    return e ? int32_t(e->getFileCnt(index)) : 0;
}

int32_t SymTab32::getFileName(int32_t fileNo, char* buf, int32_t len) {
    DbkLock lock(eval->dbk, "SymTab32::getFileName");
    DbEval32* e = eval->fetch();
    // Only the low 16 bits of the file number count, so 0x10002 asks for file 2. Without an
    // evaluator, copyText is given a null name.
    return copyText(e ? e->getFileName(index, int32_t(uint16_t(fileNo))) : nullptr, buf, len);
}

int32_t SymTab32::setFileName(int32_t fileNo, const char* name) {
    DbkLock lock(eval->dbk, "SymTab32::setFileName");
    if (DbEval32* e = eval->fetch()) e->setFileName(index, fileNo, name);
    // The answer is 0 whether or not an evaluator was there to take the name.
    return 0;
}

int32_t SymTab32::getCompUnitCnt() {
    DbkLock lock(eval->dbk, "SymTab32::getCompUnitCnt");
    DbEval32* e = eval->fetch();
    return e ? e->getCompUnitCnt(index) : 0;
}

int32_t SymTab32::getCompUnitNames(int32_t unit, char* buf, int32_t len) {
    DbkLock lock(eval->dbk, "SymTab32::getCompUnitNames");
    DbEval32* e = eval->fetch();
    return e ? e->getCompUnitNames(index, unit, buf, len) : 0;
}

uint32_t SymTab32::findExport(const char* name, ExportCallback cb) {
    HostBytes mem(eval);
    if (cb) {
        // The previous callback is kept and put back, so a callback that starts another walk gets
        // its own walk continued correctly afterwards.
        ExportCallback outer = gExportCallback;
        gExportCallback = cb;
        int32_t n = walkModuleExports(mem, base, &visitExport, nullptr);
        gExportCallback = outer;
        return uint32_t(n);
    }
    Forwarder fw(eval->proc);
    return findModuleExport(mem, base, name, &fw, 0);
}

}  // namespace dbk
