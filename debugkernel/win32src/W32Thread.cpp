// A Win32 thread: suspend settings, resuming through the continue queue, step commands, the
// description of its last exception.
#include "W32Thread.h"

#include <cstring>

#include "DbkLock.h"
#include "ExceptionText.h"
#include "IDbk.h"
#include "InstrStepOverHndlr.h"
#include "StmtStepHndlr.h"
#include "JavaThread.h"
#include "RunCmds.h"
#include "W32Proc.h"
#include "WMHooks.h"

namespace dbk {

W32Thread::W32Thread(IDbk* k, W32Proc* p, HANDLE h, uint32_t tid)
    : IThread(k, p), osTid(tid), handle(h), ctx(this) {}

W32Thread::~W32Thread() {
    // A thread that ends (or whose process goes) is no longer a user of the hooks.
    if (hookUserBits && dbk->wmHooks) dbk->wmHooks->users.keepUsers(0, hookUserBits);
    // This thread owns the Java thread object.
    delete java;
}

DbkThread* W32Thread::getJavaThread() {
    return java;
}

W32Proc* W32Thread::w32proc() const {
    return static_cast<W32Proc*>(proc);
}

// The caller's record must hold 25 words: handle, thread id, 21 words of the last exception's
// debug information and two zeros. A thread that has ended, or an inactive process, gives an error
// and leaves the record untouched.
DbkResultWord W32Thread::getThreadInfo(void* record) {
    if (!proc->active || runState == THREAD_ENDED) return DbkResult::error(ERR_NOT_ACTIVE);
    auto* w = static_cast<uint32_t*>(record);
    w[0] = uint32_t(reinterpret_cast<uintptr_t>(handle));
    w[1] = osTid;
    std::memcpy(&w[2], lastException, sizeof lastException);
    w[2 + 21] = 0;
    w[2 + 22] = 0;
    return DbkResult::ok();
}

// The step is done by a handler put on the process's list. The 1 is all that differs from
// stmtStepOver, which passes 0.
DbkResultWord W32Thread::stmtStep(int32_t noSource) {
    DbkLock lock(dbk, "W32Thread::stmtStep");
    W32Proc* p = w32proc();
    return addHndlr(p->handlers, new StmtStepHndlr(p, this, 1, noSource));
}

DbkResultWord W32Thread::stmtStepOver(int32_t noSource) {
    DbkLock lock(dbk, "W32Thread::stmtStepOver");
    W32Proc* p = w32proc();
    return addHndlr(p->handlers, new StmtStepHndlr(p, this, 0, noSource));
}

DbkResultWord W32Thread::instrStep() {
    DbkLock lock(dbk, "W32Thread::instrStep");
    W32Proc* p = w32proc();
    return addHndlr(p->handlers, new InstrStepIntoHndlr(p, this));
}

DbkResultWord W32Thread::instrStepOver() {
    DbkLock lock(dbk, "W32Thread::instrStepOver");
    W32Proc* p = w32proc();
    return addHndlr(p->handlers, new InstrStepOverHndlr(p, this));
}

// If SuspendThread fails, its -1 is returned as the result word and nothing changes. No registers
// are loaded here; with runState at STOPPED, regs loads them on first use.
DbkResultWord W32Thread::suspend() {
    DWORD prev = SuspendThread(handle);
    if (prev == DWORD(-1)) return DbkResultWord(prev);
    previousSuspendCount = prev;
    // The combined settings remember that an event is also involved, so that resume can undo both.
    int32_t s = suspendSetting == EVENT_SYMPATHY   ? EVENTSYMPATHY_AND_SUSPENDED
                : suspendSetting == EVENT_REPORTED ? EVREPORTED_AND_SUSPENDED
                                                   : SUSPENDED;
    setSuspendSetting(s);
    runState = STOPPED;
    return DbkResult::ok();
}

DbkResultWord W32Thread::resume() {
    dbk->wmHooks->users.keepUsers(proc->opts.option8, hookUserBits);
    // Kept because changeSuspendSetting overwrites the setting that decides below how the thread
    // is set going. That call also writes changed registers back, which must happen before the
    // thread runs.
    int32_t s = suspendSetting;
    bool firstChance = (stopReasons & FIRST_CHANCE) != 0;
    changeSuspendSetting(NOT_SUSPENDED);
    // A first-chance stop continues with EXCPT_CONTINUE, unless swallowOnce asks for CONTINUE; the
    // option is cleared at once and so covers a single resume.
    int32_t mode = firstChance && !proc->opts.swallowOnce ? EXCPT_CONTINUE : CONTINUE;
    proc->opts.swallowOnce = 0;
    // Only the thread that reported the event queues its continue, and only an explicit suspend
    // needs ResumeThread. EVREPORTED_AND_SUSPENDED needs both; EVENT_SYMPATHY alone needs neither.
    if (s == EVENT_REPORTED) {
        dbk->contParms.queue(mode, proc, nullptr);
    } else if (s == EVREPORTED_AND_SUSPENDED) {
        dbk->contParms.queue(mode, proc, nullptr);
        ResumeThread(handle);
    } else if (s == SUSPENDED || s == EVENTSYMPATHY_AND_SUSPENDED) {
        ResumeThread(handle);
    }
    return DbkResult::ok();
}

// Letting go drops the evaluator's cached state and stores the registers; stopping loads them
// before the setting changes. The Java thread on this one follows with the same setting.
void W32Thread::changeSuspendSetting(int32_t s) {
    if (s == NOT_SUSPENDED) {
        IThread::changeSuspendSetting(s);
        w32proc()->eval.invalidate();
        ctx.store();
    } else {
        ctx.load();
        IThread::changeSuspendSetting(s);
    }
    if (java) java->changeSuspendSetting(s);
}

void W32Thread::describe(const EXCEPTION_DEBUG_INFO& x) {
    static_assert(sizeof x == 84, "EXCEPTION_DEBUG_INFO is 84 bytes");
    // getThreadInfo hands these bytes out later.
    std::memcpy(lastException, &x, sizeof lastException);
    const EXCEPTION_RECORD& r = x.ExceptionRecord;
    // Parameters the exception does not carry are passed as 0. An access violation has two: the
    // kind of access and the address touched.
    uint32_t p0 = r.NumberParameters > 0 ? uint32_t(r.ExceptionInformation[0]) : 0;
    uint32_t p1 = r.NumberParameters > 1 ? uint32_t(r.ExceptionInformation[1]) : 0;
    describeException(r.ExceptionCode, uint32_t(reinterpret_cast<uintptr_t>(r.ExceptionAddress)),
                      p0, p1, description, sizeof description);
}

}  // namespace dbk
