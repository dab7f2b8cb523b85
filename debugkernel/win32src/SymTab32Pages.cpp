// A Win32 symbol table's code pages in the debuggee: VirtualQueryEx and VirtualProtectEx, whole
// page reads and writes, the evaluator's statements and the statement callbacks that report
// STMT_FOUND to the process's run coordinator.
#include <windows.h>

#include "AddrBreakHndlr.h"
#include "CodePages.h"
#include "DbEval32.h"
#include "Eval32.h"
#include "RunHndlr.h"
#include "SymTab32.h"
#include "W32Proc.h"

namespace dbk {

namespace {

// The evaluator calls back without a user word; one enumeration runs at a time.
CodePageHost::StmtFn gStmtFn = nullptr;
void* gStmtUser = nullptr;
std::vector<uint32_t>* gAddrs = nullptr;

int32_t stmtAdapter(uint32_t length, uint32_t start) {
    return gStmtFn(gStmtUser, length, start) ? 1 : 0;
}
int32_t addrAdapter(uint32_t address) {
    gAddrs->push_back(address);
    return 1;
}

class TablePages : public CodePageHost {
  public:
    TablePages(SymTab32* t, W32Proc* p) : t_(t), p_(p) {}
    uint32_t regionBase(uint32_t a) override {
        MEMORY_BASIC_INFORMATION mbi{};
        if (!VirtualQueryEx(p_->createInfo.hProcess, reinterpret_cast<void*>(uintptr_t(a)), &mbi,
                            sizeof mbi))
            return 0;
        return uint32_t(reinterpret_cast<uintptr_t>(mbi.BaseAddress));
    }
    bool protect(uint32_t page, uint32_t prot, uint32_t* old) override {
        DWORD was = 0;
        if (!VirtualProtectEx(p_->createInfo.hProcess, reinterpret_cast<void*>(uintptr_t(page)),
                              kPage, prot, &was))
            return false;
        *old = was;
        p_->invalidateCache();
        return true;
    }
    bool readPage(uint32_t page, uint8_t* buf) override {
        return p_->readRawMem(page, int32_t(kPage), buf) == int32_t(kPage);
    }
    bool writePage(uint32_t page, const uint8_t* buf) override {
        int32_t n = 0;
        return DbkResult(p_->writeMem(page, int32_t(kPage), buf, &n)).isOk() && n == int32_t(kPage);
    }
    void enumStmts(StmtFn fn, void* user) override {
        DbEval32* e = t_->eval->fetch();
        if (!e || t_->index < 0) return;
        gStmtFn = fn;
        gStmtUser = user;
        e->enumStmts(t_->index, &stmtAdapter);
        gStmtFn = nullptr;
    }
    void stmtsInRange(uint32_t start, uint32_t end, std::vector<uint32_t>& out) override {
        DbEval32* e = t_->eval->fetch();
        if (!e) return;
        gAddrs = &out;
        e->enumStmtsInRange(start, end, &addrAdapter);
        gAddrs = nullptr;
    }
    void* addStmtCallback(uint32_t a) override {
        return plantCallback(p_, a, &stmtFound, p_->runHndlr, nullptr, false);
    }
    bool removeStmtCallback(void* h) override {
        auto* abh = static_cast<AddrBreakHndlr*>(h);
        // The last callback retires the handler; its byte is written back with the page.
        if (abh->callbacks.size() == 1) abh->planted = 0;
        removeCallback(p_, abh->address, &stmtFound, p_->runHndlr, nullptr);
        return abh->callbacks.empty();
    }
    uint32_t handlerAddress(void* h) override { return static_cast<AddrBreakHndlr*>(h)->address; }
    bool handlerPlanted(void* h) override { return static_cast<AddrBreakHndlr*>(h)->planted != 0; }
    uint8_t handlerOriginal(void* h) override { return static_cast<AddrBreakHndlr*>(h)->original; }
    void setHandlerPlanted(void* h, bool on, uint8_t original) override {
        auto* abh = static_cast<AddrBreakHndlr*>(h);
        abh->planted = on ? 1 : 0;
        abh->original = original;
    }

    // The statement callback: the run coordinator learns that a statement was reached.
    static int32_t stmtFound(uint32_t address, AddrBreakHndlr::CallBack*, W32Proc* p, W32Thread*) {
        if (AddrBreakHndlr* h = findAddrHndlr(p, address)) h->leaveTarget(p->runHndlr, STMT_FOUND);
        return 0;
    }

  private:
    SymTab32* t_;
    W32Proc* p_;
};

}  // namespace

void SymTab32::computePages() {
    if (pages.computed()) return;
    TablePages host(this, eval->proc);
    std::vector<SectionRange> list;
    for (int32_t i = 0; i < rangeCount; ++i) list.push_back(*ranges[i]);
    pages.compute(host, list.data(), int32_t(list.size()), hasSyms != 0);
}

int32_t SymTab32::guardCode(int32_t on, int32_t onlyWithStmts) {
    computePages();
    TablePages host(this, eval->proc);
    pages.guard(host, on != 0, onlyWithStmts != 0);
    allGuarded = pages.allGuarded() ? 1 : 0;
    return 1;
}

int32_t SymTab32::guardedAt(uint32_t address) {
    return pages.guardedAt(address);
}

bool SymTab32::plantPage(uint32_t address) {
    computePages();
    TablePages host(this, eval->proc);
    return pages.plantPage(host, address);
}

bool SymTab32::removePage(uint32_t address) {
    TablePages host(this, eval->proc);
    return pages.removePage(host, address);
}

bool SymTab32::removeStmts() {
    TablePages host(this, eval->proc);
    return pages.removeAll(host);
}

}  // namespace dbk

namespace dbk {

SymTab32* W32Proc::symTabHolding(uint32_t address) {
    for (ISymTab* t : symTabs)
        if (t->kind == ISymTab::WIN32_TABLE && static_cast<SymTab32*>(t)->covers(address))
            return static_cast<SymTab32*>(t);
    return nullptr;
}

// With an address: plants or removes the statements of its page (0 when no table holds it, or
// when the page could not be planted). Without: guards the code pages that hold statements of
// every module with symbols (a module without symbols is never guarded: a stop uses the trace
// flag), or unguards every page and removes every page's statements.
int32_t W32Proc::setStmtBkPts(int32_t on, uint32_t address) {
    if (address) {
        SymTab32* t = symTabHolding(address);
        if (!t) return 0;
        return (on ? t->plantPage(address) : t->removePage(address)) ? 1 : 0;
    }
    bool ok = true;
    for (ISymTab* it : symTabs) {
        if (it->kind != ISymTab::WIN32_TABLE || !it->hasSyms) continue;
        auto* t = static_cast<SymTab32*>(it);
        t->guardCode(on, 1);
        if (!on) ok = t->removeStmts() && ok;
    }
    return ok ? 1 : 0;
}

}  // namespace dbk
