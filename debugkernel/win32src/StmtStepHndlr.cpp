// The statement step: the straight-line rest of a statement runs to one temporary callback (or is
// traced when short), calls are entered by single steps or run over, and code without source runs
// until the next source line or the next stop.
#include "StmtStepHndlr.h"

#include <cstring>

#include "DbgEvThread.h"
#include "EventRecord.h"
#include "IDbk.h"
#include "IDisasm.h"
#include "RunHndlr.h"
#include "W32Proc.h"
#include "W32Thread.h"

namespace dbk {

namespace {

// The debuggee's statements for the walk, through the process's symbol tables.
class ProcStatements : public StmtSource {
  public:
    // Moves one thread from its current statement to the next by choosing, event after event,
    // between a single trace, a temporary callback and a free run. start records the starting
    // address and statement and leaves a reported breakpoint first; nextTarget picks the next
    // move, and handleEvent judges each place the thread arrives at, then finishes or calls
    // nextTarget again. startStmt, returnAddr, target and steppedOver carry the decision between
    // events. Before each new run request the old ones are dropped, so a step does not pile up
    // requests.
    ProcStatements(W32Proc* p, W32Thread* t) : p_(p), t_(t) {}
    bool statementAt(uint32_t address, StmtKey& key, bool& isStart) override {
        uint32_t first = 0;
        DbkSrcPos pos = p_->findSourceLine(address, &first, nullptr);
        // File and index are part of the key, so equal line numbers in different files are
        // different statements. The key is filled even when the answer is false.
        key = StmtKey{pos.line, pos.file, pos.index};
        isStart = first == address;
        return pos.line > 0 && pos.file != 0;
    }
    bool win95() override { return !p_->dbk->isNT; }
    // The word at esp is the return address only while nothing lies above it, as on entry to a
    // function. 0 means it could not be read.
    uint32_t returnAddress() override {
        uint32_t w = 0;
        return p_->readWord32(t_->ctx.regs()->esp, w) ? w : 0;
    }

  private:
    W32Proc* p_;
    W32Thread* t_;
};

}  // namespace

StmtStepHndlr::StmtStepHndlr(W32Proc* p, W32Thread* t, int32_t in, int32_t ns)
    : TempTargetCmd(HK_STMT_STEP_CMD, p, t), into(in), noSource(ns) {}

bool StmtStepHndlr::statementAt(uint32_t address, StmtKey& key, bool& isStart) {
    ProcStatements s(w32proc(), thread);
    return s.statementAt(address, key, isStart);
}

bool StmtStepHndlr::atNewStatement(uint32_t address) {
    StmtKey key;
    bool isStart = false;
    return statementAt(address, key, isStart) && isStart && !(key == startStmt);
}

// With noSource set the run ends at the first statement this thread reaches; otherwise the threads
// simply run and the step stays open for a later event.
void StmtStepHndlr::runWithoutSource() {
    W32Proc* p = w32proc();
    p->runHndlr->dropRequests(this);
    if (noSource)
        p->runHndlr->request(ONE_AT1ST_SOURCE, this, thread);
    else
        p->runHndlr->request(ALL_RUNNING, this, nullptr);
}

void StmtStepHndlr::nextTarget(uint32_t address, bool fromStart) {
    W32Proc* p = w32proc();
    IDisasm d(p, thread);
    uint32_t ret = callReturnAddress(d, address);
    if (ret && !into) {
        // Remembered only when the step began on the call itself. A 5-byte call at 0x401000 gives
        // 0x401005, and arriving there ends the step even inside the same statement.
        if (fromStart) returnAddr = ret;
        plantTarget(ret);
        p->runHndlr->dropRequests(this);
        p->runHndlr->request(ALL_RUNNING, this, nullptr);
        return;
    }
    if (ret && into && !fromStart) {
        // Entering a call: single steps until the callee's first statement.
        traceOnce();
        p->runHndlr->dropRequests(this);
        p->runHndlr->request(ALL_RUNNING, this, nullptr);
        return;
    }
    if (!fromStart) {
        uint8_t bytes[6] = {};
        // The thread may have just entered an import stub. The four bytes after the two opcode
        // bytes name the slot that holds the function's address.
        if (p->readRawMem(address, 6, bytes) == 6 && isImportThunk(bytes)) {
            uint32_t slot = 0, dest = 0;
            std::memcpy(&slot, bytes + 2, 4);
            if (!p->dbk->isNT && p->readWord32(slot, dest) && dest > 0x7fffffffu) {
                // A system function on Windows 95 cannot be traced: run it over as a call.
                uint32_t back = 0;
                // The call has just pushed its return address, so it is still on top of the stack
                // here.
                if (p->readWord32(thread->ctx.regs()->esp, back) && back) {
                    plantTarget(back);
                    p->runHndlr->dropRequests(this);
                    p->runHndlr->request(ALL_RUNNING, this, nullptr);
                    return;
                }
            }
        }
    }
    ProcStatements src(p, thread);
    // From the start the recorded statement is used as it is; later the key is looked up for the
    // new address.
    StmtKey key = startStmt;
    bool isStart = false;
    if (!fromStart && !statementAt(address, key, isStart)) {
        runWithoutSource();
        return;
    }
    StmtScanResult r = stmtScan(d, src, address, !into, key);
    if (r.count < 0) {
        runWithoutSource();
        return;
    }
    // A count of 2 is traced, while a count of 7 runs to a callback at r.end. An end equal to
    // address is traced too, since a callback there would stand on the very instruction to be
    // executed.
    if (r.count < 3 || r.end == address) {
        traceOnce();
    } else {
        plantTarget(r.end);
    }
    p->runHndlr->dropRequests(this);
    p->runHndlr->request(ALL_RUNNING, this, nullptr);
}

int StmtStepHndlr::start(DbkResult* r) {
    W32Proc* p = w32proc();
    if (thread->runState != STOPPED || p->getFCallState()) {
        *r = DbkResult::error(ERR_STATE);
        return 3;
    }
    // One thread can have one unfinished statement step at a time.
    for (EvHndlr* h : p->handlers.list)
        if (h != this && h->kind == HK_STMT_STEP_CMD && h->state != COMPLETED &&
            h->getThread() == thread) {
            *r = DbkResult::error(ERR_STATE);
            return 3;
        }
    startAddr = thread->ctx.currAddr();
    bool isStart = false;
    startHasSource = statementAt(startAddr, startStmt, isStart);
    AddrBreakHndlr* h = findAddrHndlr(p, startAddr);
    // A breakpoint already reported to the user has to be stepped off first, or the thread would
    // hit it again without moving. The choice of target then waits for that INSTR_STEP.
    if (h && !h->removed &&
        (thread->exc.lastStoppedAt == startAddr || h->createdAt == int32_t(gEventCounter) ||
         thread->suspendSetting == EVENT_REPORTED ||
         thread->suspendSetting == EVREPORTED_AND_SUSPENDED)) {
        steppedOver = h;
        stepOverAddr(h, thread, this);
        return deferred(r);
    }
    if (!startHasSource)
        runWithoutSource();
    else
        nextTarget(startAddr, true);
    return deferred(r);
}

// The temporary callback goes before the command completes, and NO_CONTINUE keeps the thread
// stopped at its new place.
void StmtStepHndlr::done(uint32_t errCode) {
    removeTarget();
    thread->stopReasons = STEP_DONE;
    complete(errCode);
    w32proc()->finishEvent(NO_CONTINUE);
}

int StmtStepHndlr::handleEvent() {
    W32Thread* t = eventThread();
    int32_t v = reduceValue();
    // Other threads' events matter only for the three values that can concern the whole run.
    if (t != thread && v != PROTECT_ERR && v != RV_ALL_RUNNING && v != THREAD_EXIT) return 0;
    W32Proc* p = w32proc();
    uint32_t at = thread->ctx.currAddr();
    switch (v) {
        case STMT_FOUND:
            done();
            break;
        case INSTR_STEP: {
            endTrace();
            bool fromBreakpoint = steppedOver != nullptr;
            steppedOver = nullptr;
            if (fromBreakpoint) {
                // Off the breakpoint at the start: decide as a fresh start from there.
                if (atNewStatement(at)) {
                    done();
                    return 1;
                }
                if (!startHasSource) {
                    runWithoutSource();
                    return 1;
                }
                // startAddr is passed rather than at: if the instruction stepped over was a call,
                // the thread is already in the callee, and only startAddr still gives the return
                // address to run to.
                nextTarget(startAddr, true);
                return 1;
            }
            StmtKey key;
            bool isStart = false;
            bool src = statementAt(at, key, isStart);
            // With a target planted and into unset, a new statement may lie inside a called
            // function, so it does not end the step. Returning to startAddr does, which makes each
            // turn of a one-line loop a step.
            if ((atNewStatement(at) && (into || !target)) || (at == startAddr && src)) {
                done();
                return 1;
            }
            nextTarget(at, false);
            return 1;
        }
        case AT_BKPT: {
            // Compared before removeTarget, which gives up the target.
            bool wasReturn = target && target == returnAddr;
            removeTarget();
            StmtKey key;
            bool isStart = false;
            if (!statementAt(at, key, isStart)) {
                runWithoutSource();
                return 1;
            }
            if (atNewStatement(at) || wasReturn) {
                done();
                return 1;
            }
            nextTarget(at, false);
            return 1;
        }
        case PROTECT_ERR:
            done(ERR_STMT_BKPTS);
            break;
        case RV_ALL_RUNNING:
            return 1;
        case THREAD_EXIT:
            if (t != thread) return 0;
            // The event is not finished here: the run coordinator continues a thread's exit
            // itself.
            removeTarget();
            complete(ERR_CANCELLED);
            break;
        default:
            return 0;
    }
    p->runHndlr->dropRequests(this);
    return 1;
}

// Callback and trace are withdrawn before completion, so no later event arrives for a finished
// step.
void StmtStepHndlr::cancel() {
    removeTarget();
    endTrace();
    w32proc()->runHndlr->dropRequests(this);
    complete(ERR_CANCELLED);
}

}  // namespace dbk
