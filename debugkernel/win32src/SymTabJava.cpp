// The Java symbol table: the IDE's queries over the classes read from the virtual machine, the
// choices made as classes arrive, and the kernel's own breakpoints.
#include "SymTabJava.h"

#include <algorithm>

#include "DbkClntOps.h"
#include "DbkLock.h"
#include "IDbk.h"
#include "JavaSrcBkPt.h"
#include "W32Proc.h"

namespace dbk {

// Members are built in the order the header declares them, so mem must stay ahead of files, events
// and steps, and files ahead of values, since each is handed the earlier one. The class files get
// this table as their host for the breakpoint choices.
SymTabJava::SymTabJava(W32Proc* p, JavaProc* j)
    : ISymTab(p, JAVA_TABLE, "JVM_SYMBOL_TABLE", kJavaIndex),
      w32(p),
      java(j),
      mem(p),
      files(mem, this),
      values(files),
      events(mem),
      steps(mem) {
    hasSyms = 1;
    files.mainClassName = j->mainClassName;
    files.appletClassName = j->appletClassName;
}

// The internal breakpoints belong to this table from setInternalBreakpoint until removeInternal or
// this destructor deletes them.
SymTabJava::~SymTabJava() {
    for (InternalJavaSrcBkPt* b : internals) delete b;
}

int32_t SymTabJava::getFileCnt() {
    if (!w32->active) return 0;
    return int32_t(files.files().size());
}

int32_t SymTabJava::getFileName(int32_t file, char* buf, int32_t len) {
    JavaSourceFile* f = w32->active ? files.file(file) : nullptr;
    // An inactive process and an unknown file number both give an empty path.
    return copyText(f ? f->path.c_str() : "", buf, len);
}

int32_t SymTabJava::getCompUnitCnt() {
    DbkLock lock(w32->dbk, "SymTabJava::getCompUnitCnt");
    if (!w32->active) return 0;
    return int32_t(files.classes().size());
}

int32_t SymTabJava::getCompUnitNames(int32_t first, char* callback, int32_t) {
    DbkLock lock(w32->dbk, "SymTabJava::getCompUnitNames");
    auto cb = reinterpret_cast<CompUnitNameCallback>(callback);
    const auto& all = files.classes();
    if (!w32->active || !cb || first < 1 || size_t(first) > all.size()) return 0;
    int32_t n = 0;
    // Units count from 1 and the vector from 0. With 5 classes and first = 3, units 3, 4 and 5 are
    // reported and the answer is 3. The callback's own answer doesn't stop the loop.
    for (size_t i = size_t(first) - 1; i < all.size(); ++i, ++n) {
        // A class without a source file is still reported, with file number 0.
        int32_t f = all[i]->file ? all[i]->file->number : 0;
        cb(f, f, int32_t(i + 1), all[i]->name.c_str());
    }
    return n;
}

int32_t SymTabJava::getCompUnitEntryPoints(int32_t unit, uint32_t* callback, int32_t) {
    DbkLock lock(w32->dbk, "SymTabJava::getCompUnitEntryPoints");
    auto cb = reinterpret_cast<EntryPointCallback>(callback);
    const auto& all = files.classes();
    if (!w32->active || !cb || unit < 1 || size_t(unit) > all.size()) return 0;
    JavaClass* c = all[size_t(unit) - 1].get();
    int32_t f = c->file ? c->file->number : 0, n = 0;
    for (const auto& m : c->methods) {
        // Counted before the call, so the method at which the callback answers 0 is included: a
        // stop at the third method gives 3.
        ++n;
        if (!cb(m->endLine, m->startLine, f, m->name.c_str())) break;
    }
    return n;
}

int32_t SymTabJava::wantClassBreakpoints(int32_t classNumber, const std::string& className) {
    // With no client attached, no class breakpoints are wanted.
    if (!w32->sink) return 0;
    return w32->sink->wantClassBreakpoints(kJavaIndex, classNumber, className.c_str(), 1);
}

void SymTabJava::setInternalBreakpoint(JavaSourceFile* file, uint32_t line) {
    if (!file) return;
    auto* b = new InternalJavaSrcBkPt(w32, file->path, line);
    // The list takes ownership, while currentInternal just points at the newest entry.
    internals.push_back(b);
    currentInternal = b;
}

void SymTabJava::plantSourceBreakpoints(const std::string& path) {
    bool any = false;
    ListIter it(w32->unplantedBkPts);
    while (auto* b = static_cast<IBkPt*>(it.next())) {
        auto* j = dynamic_cast<JavaSrcBkPt*>(b);
        if (!j || !j->isOnFile(path)) continue;
        // The flag is cleared first, so that after the loop it tells only of this pass. A
        // breakpoint that can't be planted stays in the unplanted list with the flag at 0.
        j->changed = 0;
        if (j->plant()) {
            j->changed = 1;
            w32->moveBkPt(j);
        }
        any = any || j->changed;
    }
    // One notice goes out after the walk, however many breakpoints were planted, and none if
    // nothing changed.
    if (any) w32->notifyBkPts();
}

DbkSrcPos SymTabJava::positionOf(uint32_t synthetic) const {
    return {int32_t((synthetic >> 16) & 0x7FFF), int32_t(synthetic & 0xFFFF), kJavaIndex};
}

int32_t SymTabJava::enumLines(int32_t file, LineCallback cb, void* user) const {
    JavaSourceFile* f = files.file(file);
    if (!f || !cb) return 0;
    int32_t n = 0;
    // A file can hold several classes, chained through nextInFile. Lines come class by class and
    // method by method, not sorted or freed of duplicates, and the line at which the callback
    // answers 0 is counted.
    for (JavaClass* c = f->first; c; c = c->nextInFile)
        for (const auto& m : c->methods)
            for (const auto& entry : m->lines) {
                ++n;
                if (!cb(user, entry.second)) return n;
            }
    return n;
}

void SymTabJava::removeInternal(InternalJavaSrcBkPt* b) {
    auto it = std::find(internals.begin(), internals.end(), b);
    // A pointer that isn't in the list is ignored and not deleted.
    if (it == internals.end()) return;
    internals.erase(it);
    // Cleared before the delete, so that currentInternal doesn't keep pointing at a freed
    // breakpoint.
    if (currentInternal == b) currentInternal = nullptr;
    delete b;
}

bool SymTabJava::isInternal(const void* b) const {
    // The comparison is with the breakpoint inside each entry, not with the entry itself; entries
    // that have none yet are skipped, so a null argument matches nothing.
    for (InternalJavaSrcBkPt* i : internals)
        if (i->bkpt && static_cast<const void*>(i->bkpt) == b) return true;
    return false;
}

}  // namespace dbk
