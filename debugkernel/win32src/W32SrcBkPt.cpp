// Source breakpoints: file matching by base name, planting at each code address of the line in
// every module with symbols, the hit decided by the IDE, removal.
#include "W32SrcBkPt.h"

#include <cstring>

#include "AddrBreakHndlr.h"
#include "DbkClntOps.h"
#include "DbkLock.h"
#include "IDbk.h"
#include "ISymTab.h"
#include "JavaSrcBkPt.h"
#include "W32Proc.h"
#include "W32Thread.h"

namespace dbk {

namespace {

// The breakpoint being planted: findLineCodes's callback has no user word.
W32SrcBkPt* gPlanting = nullptr;
// Where the current search is; addLocation copies these into each location it records.
int32_t gPlantFile = 0, gPlantLine = 0, gPlantIndex = 0;

// Answers a pointer into p, not a copy: "src\a/b.cpp" gives "b.cpp", and a path ending in a
// separator gives an empty name.
const char* baseName(const char* p) {
    const char* b = p;
    for (const char* s = p; *s; ++s)
        if (*s == '\\' || *s == '/') b = s + 1;
    return b;
}

// The user word is the breakpoint that addLocation planted with. Without a sink or client nobody
// can decide, and the answer is 0.
int32_t srcBkPtHit(uint32_t address, AddrBreakHndlr::CallBack* cb, W32Proc* p, W32Thread* t) {
    auto* b = static_cast<W32SrcBkPt*>(cb->user);
    if (!p->sink || !b->client) return 0;
    return b->client->hit(address, t);
}

// An address already recorded is not planted again, so replanting after another module loads, or
// two file entries leading to the same code, leaves one callback per address.
int32_t addLocation(uint32_t address) {
    W32SrcBkPt* b = gPlanting;
    if (!b) return 0;
    for (const auto& l : b->locs)
        if (l.address == address) return 1;
    b->locs.push_back({gPlantFile, gPlantLine, gPlantIndex, address});
    plantCallback(b->proc, address, &srcBkPtHit, b, nullptr, true);
    return 1;
}

}  // namespace

int32_t ISrcBkPt::getState(int32_t* pendingOut, uint32_t* flagsOut) {
    if (pendingOut) *pendingOut = pending;
    if (flagsOut) *flagsOut = flags;
    return pending;
}

// File numbers run from 1, and start itself is left out, so a caller passes the last match to get
// the next. With 5 files and a match at 4, the following call looks at 3, 2 and 1.
int32_t ISrcBkPt::matchFile(ISymTab* t, const char* file, int32_t start) {
    if (!t || !file) return -1;
    const char* want = baseName(file);
    int32_t from = start == -1 ? t->getFileCnt() : start - 1;
    for (int32_t f = from; f >= 1; --f) {
        char name[512];
        t->getFileName(f, name, sizeof name);
        if (lstrcmpiA(baseName(name), want) == 0) return f;
    }
    return -1;
}

// The planted callbacks hold this object as their user word, so they must go before it does.
W32SrcBkPt::~W32SrcBkPt() {
    if (!locs.empty()) remove();
}

// Asks the client for file and line on every attempt. Success needs at least one location;
// otherwise the breakpoint is either invalid or still waiting for its module.
bool W32SrcBkPt::plant() {
    if (!proc->sink) return false;
    auto* c = static_cast<DbkSrcBkPtClntOps*>(client);
    char file[512] = {};
    int32_t line = 0;
    if (c) {
        c->getFileName(file, sizeof file);
        file[sizeof file - 1] = 0;
        line = c->getLine();
    }
    int32_t wasInvalid = invalid;
    if (!file[0] || line <= 0) {
        invalid = 1;
        changed = wasInvalid != invalid;
        return false;
    }
    bool matched = false;
    size_t before = locs.size();
    for (ISymTab* t : proc->symTabs) {
        if (!t->hasSymbols() || t->kind != ISymTab::WIN32_TABLE) continue;
        // One table may list several files with the same base name, and each of them is searched.
        for (int32_t f = matchFile(t, file, -1); f > 0; f = matchFile(t, file, f)) {
            matched = true;
            // gPlanting is put back after the search, so addLocation does nothing when no search
            // is running.
            W32SrcBkPt* outer = gPlanting;
            gPlanting = this;
            gPlantFile = f, gPlantLine = line, gPlantIndex = t->getIndex();
            proc->findLineCodes(f, line, t->getIndex(), &addLocation);
            gPlanting = outer;
            lastFile = f, lastLine = line, lastIndex = t->getIndex();
        }
    }
    // Locations from earlier attempts count too: a breakpoint with two addresses stays set when a
    // newly loaded module adds none.
    if (locs.size() > before || !locs.empty()) {
        set = 1;
        pending = 0;
        invalid = 0;
        return true;
    }
    // A matching file without code on the line: the line has no code. No matching file yet:
    // the module may still come.
    invalid = matched ? 1 : 0;
    changed = wasInvalid != invalid;
    return false;
}

// Each removal must name the same address, function and user word as the planting. Afterwards the
// breakpoint is pending and can be planted again.
bool W32SrcBkPt::remove() {
    for (const auto& l : locs) removeCallback(proc, l.address, &srcBkPtHit, this, nullptr);
    locs.clear();
    set = 0;
    invalid = 0;
    pending = 1;
    return true;
}

int32_t W32SrcBkPt::locations(uint32_t* buf, int32_t count) const {
    int32_t n = 0;
    for (const auto& l : locs) {
        if (n >= count || !buf) break;
        buf[n++] = l.address;
    }
    return n;
}

// The extension picks the kind: "java" in any letter case gives a Java breakpoint, and a missing
// name or extension gives a Win32 one. The breakpoint is listed before planting, so in an inactive
// process it simply waits.
DbkSrcBkPt* W32Proc::newSrcBkPt(DbkSrcBkPtClntOps* client, int32_t plantNow) {
    DbkLock lock(dbk, "IProc::newSrcBkPt");
    char file[512] = {};
    if (client) client->getFileName(file, sizeof file);
    file[sizeof file - 1] = 0;
    const char* dot = std::strrchr(file, '.');
    ISrcBkPt* b = dot && lstrcmpiA(dot + 1, "java") == 0
                      ? static_cast<ISrcBkPt*>(new JavaSrcBkPt(this, client))
                      : new W32SrcBkPt(this, client);
    unplantedBkPts.append(b);
    if (active && plantNow) plantAll();
    return b;
}

}  // namespace dbk
