// The evaluator host's modules: a symbol table made for each module the debuggee loads (name,
// entry point, section ranges, the evaluator's index), removed at unload and at the end.
#include <cstdio>
#include <cstring>
#include <vector>

#include "AddrBreakHndlr.h"
#include "DbkClntOps.h"
#include "Eval32.h"
#include "IDbk.h"
#include "JavaProc.h"
#include "ModuleFile.h"
#include "SymTab32.h"
#include "SymTabJava.h"
#include "W32Proc.h"
#include "W32Thread.h"
#include "W32XEvBkPt.h"

namespace dbk {

namespace {

int32_t gUnknownModules = 0;    // "UNKNOWN_MODULE_%d"
int32_t gFallbackIndex = 1000;  // tables the evaluator refused

// A module file read through its handle.
class HandleBytes : public ByteSource {
  public:
    explicit HandleBytes(HANDLE h) : h_(h) {}
    size_t readAt(uint32_t offset, void* buf, size_t n) override {
        LONG high = 0;
        if (SetFilePointer(h_, LONG(offset), &high, FILE_BEGIN) == INVALID_SET_FILE_POINTER &&
            GetLastError() != NO_ERROR)
            return 0;
        DWORD got = 0;
        if (!ReadFile(h_, buf, DWORD(n), &got, nullptr)) return 0;
        return got;
    }

  private:
    HANDLE h_;
};

// The debuggee's memory as the creation event's process handle reads it.
class ProcessBytes : public DebuggeeMemory {
  public:
    explicit ProcessBytes(W32Proc* p) : p_(p) {}
    size_t readRaw(uint32_t address, void* buf, size_t n) override {
        int32_t got = p_->readRawMem(address, int32_t(n), buf);
        return got > 0 ? size_t(got) : 0;
    }

  private:
    W32Proc* p_;
};

// The ranges in one block and the list of pointers to them, as the evaluator takes them.
SectionRange** makeRangeList(const std::vector<SectionRange>& v) {
    if (v.empty()) return nullptr;
    auto* block = new SectionRange[v.size()];
    auto** list = new SectionRange*[v.size()];
    for (size_t i = 0; i < v.size(); ++i) {
        block[i] = v[i];
        list[i] = &block[i];
    }
    return list;
}

}  // namespace

SymTab32* Eval32::loadModule(HANDLE file, uint32_t base, const char* path) {
    if (proc->symTabCount == 0) processStarted();
    std::vector<SectionRange> ranges;
    bool fromHeader = false;
    if (base == 0 && proc->markedImage) {
        base = proc->deferredBase;
        file = proc->deferredFile;
        proc->deferredFile = nullptr;
        for (int i = 0; i < 4; ++i)
            ranges.push_back({proc->imageStart.word(36 + 8 * i), proc->imageStart.word(40 + 8 * i),
                              i == 0 ? 1u : 0u, 0});
        fromHeader = true;
    }
    if (!file && path) {
        HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        file = h == INVALID_HANDLE_VALUE ? nullptr : h;
    }
    char name[256] = "UNKNOWN";
    ModuleHeader header;
    bool headerRead = false;
    if (file) {
        HandleBytes bytes(file);
        headerRead = readModuleHeader(bytes, header);
        uint32_t dir = headerRead ? header.exportDirectory() : 0;
        ProcessBytes mem(proc);
        if (!dir || !readExportName(mem, base, dir, name)) {
            if (headerRead && !header.isDll()) {
                std::snprintf(name, sizeof name, "%s", proc->baseName ? proc->baseName : "UNKNOWN");
            } else {
                std::snprintf(name, sizeof name, "UNKNOWN_MODULE_%d", int(++gUnknownModules));
            }
        }
        if (!fromHeader && headerRead) readSectionRanges(bytes, base, ranges);
    }
    const char* fileName = path && *path ? path : name;
    uint32_t entry = headerRead ? base + header.entryPoint() : base;
    int32_t index = -1, noSymbols = 0;
    SectionRange** list = makeRangeList(ranges);
    if (!ranges.empty()) {
        EvalWord ignored = 0;
        DbEval32* e = fetch();
        int32_t answer = e ? e->loadSymTab(fileName, int32_t(ranges.size()), list, &ignored, base,
                                           file, &noSymbols)
                           : -1;
        if (answer < 0) {
            index = ++gFallbackIndex;
            noSymbols = -1;
        } else {
            index = answer;
        }
    } else {
        noSymbols = -1;
    }
    auto* t = new SymTab32(this, index, noSymbols == 0 ? 1 : 0, base, file, entry,
                           int32_t(ranges.size()), list);
    copyText(name, t->moduleName, 255);
    proc->addSymTab(t);
    // Breakpoints waiting for their code may find it in a table with symbols; the exception-event
    // breakpoint arms any module's run-time record.
    if (t->hasSyms || proc->xevBkPt) proc->plantAll();
    proc->checkerModuleLoaded(t);
    return t;
}

void Eval32::unloadModule(SymTab32* t) {
    proc->checkerModuleUnloaded(t);
    if (proc->xevBkPt) static_cast<W32XEvBkPt*>(proc->xevBkPt)->moduleUnloaded(t);
    // The module's code is gone: int3s planted in it (source breakpoints, step targets) are
    // forgotten, not written back later over a module loaded at the same addresses.
    for (int32_t i = 0; i < t->rangeCount; ++i)
        forgetAddrBreaks(proc, t->ranges[i]->start, t->ranges[i]->size);
    proc->removeSymTab(t);
}

void Eval32::processEnded() {
    invalidate();
    if (proc) {
        // The Java table stays with the process's Java record (its threads read through it).
        if (proc->java && proc->java->symTab) {
            if (proc->sink) proc->sink->symTabChanged(proc->java->symTab->index, 0);
            proc->symTabs.remove(proc->java->symTab);
        }
        proc->clearSymTabs();
        proc->symTabCount = 0;
    }
    if (DbEval32* e = fetch()) e->processEnded();
    current = nullptr;
    reset();
}

DbkRegs* Eval32::getRegs() {
    return current ? current->ctx.regs() : nullptr;
}

void Eval32::readRegs(DbkRegs* to) {
    if (DbkRegs* r = getRegs(); r && to) std::memcpy(to, r, sizeof *r);
}

DbkRegs* Eval32::writeRegs(const DbkRegs* from) {
    // Without a current thread (the process-less host) nothing is written.
    DbkRegs* r = getRegs();
    if (!r) return nullptr;
    if (from) std::memcpy(r, from, sizeof *r);
    return r;
}

int32_t Eval32::writeMem(uint32_t address, const void* buf, int32_t n) {
    if (!proc) return 0;
    int32_t done = 0;
    proc->writeMem(address, n, buf, &done);
    return done;
}

int32_t Eval32::readMem(uint32_t address, void* buf, int32_t n) {
    if (!proc) return 0;
    int32_t done = 0;
    proc->readMem(address, n, buf, &done);
    return done;
}

int32_t Eval32::getThreadId() {
    return current ? current->getId() : 0;
}

}  // namespace dbk
