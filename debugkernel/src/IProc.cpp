// Operations every process shares: thread and symbol-table lists, options, inspectors.
#include "IProc.h"

#include <cstdlib>
#include <cstring>

#include "DbkClntOps.h"
#include "DbkLock.h"
#include "IDbk.h"
#include "IDisasm.h"
#include "IInspect.h"
#include "ISymTab.h"
#include "IThread.h"

namespace dbk {

// startDone is a manual-reset event that starts unsignalled; once set it stays set, so a waiter
// that arrives late still gets through.
IProc::IProc(IDbk* k, int32_t no, DbkProcClntOps* s)
    : dbk(k),
      startDone(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
      handlers(this),
      sink(s),
      number(no) {}

IProc::~IProc() {
    // The derived class has removed its breakpoints; what is left belongs to this object.
    for (IInspect* i : inspectors) {
        inspectors.remove(i);
        // Inspectors are detached, not deleted, because they can outlive the process. With proc
        // null, their own destructor no longer touches this object's list.
        i->proc = nullptr;
        i->stale = 1;
    }
    threads.deleteAll();
    firstThread = lastThread = nullptr;
    symTabs.deleteAll();
    if (startDone) CloseHandle(startDone);
    // These buffers are released with free, so whatever is stored in them must come from malloc or
    // a relative such as strdup, not from new.
    std::free(opts.ranges);
    delete disasmObj;
    std::free(path);
    std::free(cmdLine);
    std::free(environment);
    std::free(directory);
}

void IProc::destroy(uint32_t flags) {
    if (flags & 1)
        delete this;
    else
        this->~IProc();
}

int32_t IProc::prepareEvent(EventRecord&) {
    return 1;
}

namespace {
// Writes the total and copies the ids of the first count elements in list order.
template <class T, class IdFn>
DbkResultWord copyIds(const TypedList<T>& list, int32_t n, int32_t* buf, int32_t count,
                      int32_t* total, IdFn id) {
    // The total is the full number of elements, whatever fits in the buffer. With 5 threads and
    // count 2, total becomes 5 and two ids are written; a null buf or a count of 0 just asks for
    // the total.
    if (total) *total = n;
    int32_t i = 0;
    for (T* e : list) {
        if (i >= count || !buf) break;
        buf[i++] = id(e);
    }
    return DbkResult::ok();
}
}  // namespace

DbkResultWord IProc::getThreadIds(int32_t* buf, int32_t count, int32_t* total) {
    return copyIds(threads, threadCount, buf, count, total, [](IThread* t) { return t->getId(); });
}

DbkThread* IProc::getThread(int32_t threadNo) {
    DbkLock lock(dbk, "IDbk::getThread");
    for (IThread* t : threads) {
        if (t->getId() == threadNo) return t;
        // A thread may carry a separate Java thread object with its own number, so both are
        // compared. The j != t test skips the case where the thread is its own Java thread and has
        // just been checked.
        if (DbkThread* j = t->getJavaThread(); j && j != t && j->getId() == threadNo) return j;
    }
    return nullptr;
}

// Created on first use and owned by the process, whose destructor deletes it. It has no thread, so
// its register values read as 0 and knownOperand finds nothing.
DbkDisasm* IProc::getDisasm() {
    if (!disasmObj) disasmObj = new IDisasm(this, nullptr);
    return disasmObj;
}

DbkResultWord IProc::getProcOption(DbkOption* opt) {
    if (!opt || opt->tag != DbkOption::kTag) return DbkResult::error(ERR_OPTION);
    switch (opt->option) {
        case 3:
            opt->value = opts.stopOnUnload;
            break;
        case 4:
            opt->value = opts.stopOnLoad;
            break;
        case 6:
            opt->value = opts.swallowOnce;
            break;
        case 7:
            opt->value = opts.option7;
            break;
        case 8:
            opt->value = opts.option8;
            break;
        case 5: {
            // Reports how many ranges are stored, while word3 is the caller's room in pairs. With
            // 3 ranges stored and word3 = 2, value becomes 3 and two pairs, 16 bytes, are copied
            // to the address in word4.
            opt->value = opts.rangeCount;
            auto* pairs = reinterpret_cast<uint32_t*>(uintptr_t(opt->word4));
            if (opt->word3 && pairs) {
                uint32_t n = opt->word3 < opts.rangeCount ? opt->word3 : opts.rangeCount;
                std::memcpy(pairs, opts.ranges, n * 2 * sizeof(uint32_t));
            }
            break;
        }
        default:
            return DbkResult::error(ERR_OPTION);
    }
    return DbkResult::ok();
}

int32_t IProc::setProcOption(const DbkOption* opt) {
    if (!opt || opt->tag != DbkOption::kTag) return 0;
    switch (opt->option) {
        case 3:
            opts.stopOnUnload = opt->value;
            break;
        case 4:
            opts.stopOnLoad = opt->value;
            break;
        case 6:
            opts.swallowOnce = opt->value;
            break;
        case 7:
            opts.option7 = opt->value;
            break;
        case 8:
            opts.option8 = opt->value;
            break;
        case 5: {
            auto* pairs = reinterpret_cast<const uint32_t*>(uintptr_t(opt->word4));
            uint32_t n = opt->word3;
            if (n && !pairs) return 0;  // a count without its pairs
            uint32_t* copy = nullptr;
            if (n) {
                copy = static_cast<uint32_t*>(std::malloc(size_t(n) * 2 * sizeof(uint32_t)));
                if (!copy) return 0;
                std::memcpy(copy, pairs, size_t(n) * 2 * sizeof(uint32_t));
            }
            // The old pairs are freed only once the new copy exists, so a failed allocation leaves
            // the previous ranges in force. A count of 0 stores null and clears the list.
            std::free(opts.ranges);
            opts.ranges = copy;
            opts.rangeCount = n;
            break;
        }
        default:
            return 0;
    }
    return 1;
}

DbkResultWord IProc::getSymTabIds(int32_t* buf, int32_t count, int32_t* total) {
    return copyIds(symTabs, symTabCount, buf, count, total, [](ISymTab* t) { return t->index; });
}

DbkSymTab* IProc::getSymTab(int32_t index) {
    if (index < 0) return nullptr;
    for (ISymTab* t : symTabs)
        if (t->index == index) return t;
    return nullptr;
}

// The table is listed before the sink is told, so a getSymTab call from inside the notification
// already finds it.
void IProc::addSymTab(ISymTab* t) {
    symTabs.append(t);
    ++symTabCount;
    if (sink) sink->symTabChanged(t->index, 1);
}

// Mirror image of addSymTab: the sink is told while the table is still listed and alive. The table
// is deleted here, so callers must not use t afterwards.
void IProc::removeSymTab(ISymTab* t) {
    if (sink) sink->symTabChanged(t->index, 0);
    if (symTabs.remove(t)) --symTabCount;
    delete t;
}

// Removes the tables one at a time so that the sink hears of each; deleteAll, as used in the
// destructor, would drop them without notice.
void IProc::clearSymTabs() {
    while (ISymTab* t = symTabs.first()) removeSymTab(t);
}

// firstThread keeps the earliest thread while that one lives, whereas lastThread moves to each new
// arrival.
void IProc::addThread(IThread* t) {
    if (!firstThread) firstThread = t;
    threads.append(t);
    ++threadCount;
    lastThread = t;
}

void IProc::removeThread(IThread* t) {
    t->runState = THREAD_ENDED;
    // Neither pointer moves on to a neighbour. With threads A and B, removing A leaves firstThread
    // null until another thread is added, and that newcomer then becomes the first.
    if (firstThread == t) firstThread = nullptr;
    if (lastThread == t) lastThread = nullptr;
    // Marks the inspectors of this thread stale before it is deleted; they stay in the process's
    // list.
    releaseInspectors(t);
    if (threads.remove(t)) --threadCount;
    delete t;
    if (threadCount == 0) firstThread = nullptr;
}

IThread* IProc::findThreadByOsId(uint32_t osTid) {
    for (IThread* t : threads)
        if (t->getOsThreadId() == osTid) return t;
    return nullptr;
}

void IProc::addInspector(IInspect* i) {
    inspectors.append(i);
}
void IProc::removeInspector(IInspect* i) {
    inspectors.remove(i);
}

void IProc::releaseInspectors(IThread* t) {
    for (IInspect* i : inspectors)
        if (!t || i->thread == t) i->stale = 1;
}

// Holds five entries. Once full, a push overwrites the top and leaves the depth at 5: pushing 1 to
// 6 keeps 1, 2, 3, 4, 6, and pops then give 6, 4, 3, 2, 1 and after that 0.
void IProc::pushEventThread(uint32_t tid, uint32_t pid) {
    if (evThreadDepth < 5) {
        evPidStack[evThreadDepth] = pid;
        evThreadStack[evThreadDepth++] = tid;
    } else {
        evPidStack[4] = pid;
        evThreadStack[4] = tid;  // the newest event thread replaces the top
    }
}

uint32_t IProc::popEventThread() {
    // An empty stack gives 0. The matching process id is not returned, but it stays in
    // evPidStack[evThreadDepth] until the next push.
    return evThreadDepth > 0 ? evThreadStack[--evThreadDepth] : 0;
}

}  // namespace dbk
