// The Java event handler: the breakpoint on the event record's hook, each event run through the
// portable event handling, and the decisions applied to the process's threads.
#include "JavaEvHndlr.h"

#include "DbgEvThread.h"
#include "DbkClntOps.h"
#include "EventRecord.h"
#include "IDbk.h"
#include "JavaLineBkPt.h"
#include "JavaSrcBkPt.h"
#include "JavaThread.h"
#include "JavaVmLayout.h"
#include "RunHndlr.h"
#include "StmtStepJvHndlr.h"
#include "SymTab32.h"
#include "SymTabJava.h"
#include "W32Proc.h"
#include "W32Thread.h"
#include "W32XEvBkPt.h"

namespace dbk {

// Carries the virtual machine's events from a breakpoint to the Java side of a process. The
// callback planted by start passes AT_BKPT to this handler, handleEvent picks it up, and onEvent
// runs handleJavaEvent with this object as its host. The host methods work on current_, which is
// set only during that call, and report back through posted_ and xevEvent_, which onEvent clears
// for each event. onEvent then turns the outcome into stop reasons and finishes the event, unless
// a step command has taken it over.
JavaThread* makeJavaThread(W32Thread* n, SymTabJava* table, uint32_t recordAddress) {
    // A thread that already has a Java thread gets that one back, so table and recordAddress count
    // only on the first call.
    if (!n || n->java) return n ? n->java : nullptr;
    auto* j = new JavaThread(n, table, recordAddress);
    n->java = j;
    j->setSuspendSetting(EVENT_REPORTED);
    j->runState = n->runState;
    j->stopReasons = TINIT;
    W32Proc* p = n->w32proc();
    if (p->sink) {
        j->sink = p->sink->threadCreated(j->getId());
        if (j->sink) j->sink->threadEvent(TE_CREATED);
    }
    return j;
}

JavaEvHndlr::JavaEvHndlr(W32Proc* p, SymTab32* m, SymTabJava* t)
    : EvHndlr(HK_JAVA_EVENT, p, true), module(m), table(t) {
    // handleEvent acts on reduce events alone, and the mask matches that.
    mask = EV_REDUCE;
}

JavaEvHndlr::~JavaEvHndlr() {
    // The callback holds this object as its user pointer, so it has to go before the object does.
    if (hook && record) removeCallback(w32proc(), record + 4, &hookReached, this, nullptr);
}

W32Proc* JavaEvHndlr::w32proc() const {
    return static_cast<W32Proc*>(proc);
}

int JavaEvHndlr::start(DbkResult* result) {
    W32Proc* p = w32proc();
    uint32_t at = module ? module->findExport("JVM_DEBUG_EVENT", nullptr) : 0;
    // A null module and a missing export both end as record 0: no hook is planted, yet start still
    // answers OK.
    record = at == W32Proc::kNotFound ? 0 : at;
    table->events.record = record;
    if (record) {
        // The record's first word announces the debugger and the hook lies four bytes on: a record
        // at 0x1000 has its hook at 0x1004.
        table->mem.writeU32(record, 1);
        hook = plantCallback(p, record + 4, &hookReached, this, nullptr, true);
    }
    *result = DbkResult::ok();
    return 1;
}

int32_t JavaEvHndlr::hookReached(uint32_t address, AddrBreakHndlr::CallBack* cb, W32Proc* p,
                                 W32Thread*) {
    // The handler is looked up again by address; if none is found, nothing is passed on.
    if (AddrBreakHndlr* h = findAddrHndlr(p, address))
        h->leaveTarget(static_cast<JavaEvHndlr*>(cb->user), AT_BKPT);
    return 0;
}

int JavaEvHndlr::handleEvent() {
    EventRecord& e = proc->dbk->currentEvThread->event();
    // Answering 0 leaves the event to others: only a reduce addressed to this handler is taken.
    if (e.kind != EV_REDUCE || !e.reduceHead || e.reduceHead->hndlr != this) return 0;
    int32_t v = e.reduceHead->value;
    if (v == RV_ALL_RUNNING) {
        w32proc()->runHndlr->dropRequests(this);
        return 1;
    }
    if (v != AT_BKPT) return 1;
    onEvent(static_cast<W32Thread*>(e.thread));
    // 2 tells the caller that postToStep passed the event on, 1 that it was dealt with here.
    return posted_ ? 2 : 1;
}

void JavaEvHndlr::onEvent(W32Thread* n) {
    W32Proc* p = w32proc();
    posted_ = 0;
    xevEvent_ = 0;
    current_ = n;
    if (!n) {
        p->finishEvent(CONTINUE);
        return;
    }
    // Past the one-byte instruction the breakpoint covers: the virtual machine returns.
    n->ctx.load();
    // Both copies of the instruction pointer must move together, say from 0x1004 to 0x1005, or
    // they would disagree about where the thread resumes.
    ++n->ctx.regsBlock.eip;
    ++n->ctx.context.Eip;
    JavaEventEnd end = handleJavaEvent(table->mem, table->events, *this);
    // Read only after the handling, because the event itself may have created the Java thread
    // through makeJavaThread.
    JavaThread* j = n->java;
    current_ = nullptr;
    switch (end) {
        case JavaEventEnd::TO_STEP:
            return;  // the step command decides and finishes the event
        case JavaEventEnd::STOP:
        case JavaEventEnd::STOP_FAULT:
            n->stopReasons = DbkTStop_INTERP_EVENT;
            // The exception breakpoint outranks the fault: STOP_FAULT with xevEvent_ set gives
            // XEV, without it FAULT, and a plain STOP gives AT_BP.
            if (j)
                j->stopReasons = xevEvent_                          ? XEV
                                 : end == JavaEventEnd::STOP_FAULT ? FAULT
                                                                   : AT_BP;
            p->finishEvent(NO_CONTINUE);
            return;
        case JavaEventEnd::RUN_ON:
            p->finishEvent(CONTINUE);
            return;
    }
}

bool JavaEvHndlr::hasJavaThread() {
    return current_ && current_->java;
}

bool JavaEvHndlr::makeJavaThread(uint32_t osId, uint32_t rec) {
    // An osId of 0 means the thread that raised the event.
    W32Thread* n = osId ? static_cast<W32Thread*>(proc->findThreadByOsId(osId)) : current_;
    if (!n) return false;
    return dbk::makeJavaThread(n, table, rec) != nullptr;
}

uint32_t JavaEvHndlr::eventThreadId() {
    return current_ ? current_->osTid : 0;
}

void JavaEvHndlr::addClass(uint32_t rec) {
    table->files.appletClassName = table->java->appletClassName;
    table->files.addClass(rec);
}

void JavaEvHndlr::javaEntered() {
    JavaThread* j = current_->java;
    if (proc->sink && j) proc->sink->javaEntered(j->currentAddress(), j);
}

JavaEventHost::Pending JavaEvHndlr::pendingStep() {
    JavaThread* j = current_ ? current_->java : nullptr;
    return j && j->pendingStep ? Pending::JAVA_STEP : Pending::NONE;
}

// Needs a pending step, so call it only after pendingStep has answered JAVA_STEP; neither pointer
// is checked here.
void JavaEvHndlr::postToStep(bool breakpoint) {
    JavaThread* j = current_->java;
    EventRecord& e = proc->dbk->currentEvThread->event();
    postReduce(e, this, j->pendingStep, breakpoint ? AT_BKPT : STMT_FOUND, proc, current_);
    posted_ = 1;
}

void JavaEvHndlr::cancelPendingStep() {
    JavaThread* j = current_->java;
    if (j && j->pendingStep) j->pendingStep->cancel();
}

bool JavaEvHndlr::breakpointStops(uint32_t key) {
    JavaThread* j = current_->java;
    W32Proc* p = w32proc();
    JavaSrcBkPt* found = nullptr;
    ListIter it(p->plantedBkPts);
    while (auto* b = static_cast<IBkPt*>(it.next())) {
        auto* s = dynamic_cast<JavaSrcBkPt*>(b);
        // remove leaves key unchanged in the breakpoint, so a matching key counts only while
        // written is set.
        if (s && s->written && s->key == key) {
            found = s;
            break;
        }
    }
    if (!found || !j) return false;
    // The kernel's own breakpoint stops without asking a client and is used up by the hit; the
    // return leaves the loop right after the removal.
    for (InternalJavaSrcBkPt* i : table->internals)
        if (i->bkpt == found) {
            table->removeInternal(i);
            return true;
        }
    if (!p->sink || !found->client) return false;
    return found->client->hit(j->currentAddress(), j) != 0;
}

void JavaEvHndlr::exceptionThrown(uint32_t catchAt, const std::string& className) {
    JavaThread* j = current_->java;
    j->catchAt = catchAt;
    j->exceptionClass = className.substr(0, 255);
}

// Answers -1 without an exception breakpoint or Java thread, 1 to stop, and 0 when the client
// declines or cannot be asked.
int32_t JavaEvHndlr::exceptionBreakpointStops() {
    auto* x = static_cast<W32XEvBkPt*>(w32proc()->xevBkPt);
    JavaThread* j = current_ ? current_->java : nullptr;
    if (!x || !j) return -1;
    // The Java thread's reason is XEV; its report is made from the exception just recorded.
    xevEvent_ = 1;
    j->stopReasons = XEV;
    if (!proc->sink || !x->client) return 0;
    return x->client->hit(j->currentAddress(), j) ? 1 : 0;
}

void JavaEvHndlr::cancelJavaSteps() {
    JavaThread* j = current_->java;
    if (j && j->pendingStep) j->pendingStep->cancel();
}

std::string JavaEvHndlr::classNameOf(uint32_t object) {
    return classNameOfObject(table->files, object);
}

void JavaEvHndlr::output(uint32_t stream, const std::string& text) {
    // One record holds 255 characters: a longer text goes into several, in order.
    W32Proc* p = w32proc();
    uint32_t tid = current_ ? current_->osTid : 0;
    size_t at = 0;
    // The test comes last so that an empty text still logs one record; 600 characters give records
    // of 255, 255 and 90.
    do {
        p->eventLog.addText(stream ? DBKEV_JAVA_OUT2 : DBKEV_JAVA_OUT1, p->nextSeqNo(), tid,
                            text.substr(at, 255).c_str());
        at += 255;
    } while (at < text.size());
}

}  // namespace dbk
