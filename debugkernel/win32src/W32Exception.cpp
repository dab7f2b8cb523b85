// Exception events of a Win32 debuggee: the kernel's own breakpoints and single steps, the
// scratch page made by an injected allocation call, program faults and first-chance stops; and
// the image-start handler.
#include <cstring>

#include "AddrBreakHndlr.h"
#include "DbgEvThread.h"
#include "DbkClntOps.h"
#include "FCallHndlr.h"
#include "IDbk.h"
#include "JavaProc.h"
#include "RunHndlr.h"
#include "SymTab32.h"
#include "W32Proc.h"
#include "W32Thread.h"

namespace dbk {

namespace {

constexpr uint32_t kJavaException = 0xCAFEDEAD;
// The first exception at an address leaves the count at 0, so the limit is met by the 101st in a
// row at that address. One at a different address starts the count again.
constexpr int32_t kRepeatLimit = 100;

// Compares pointers before reading any state, so an owner that has left the list is never
// dereferenced. A completed handler counts as gone.
bool registered(W32Proc* p, EvHndlr* h) {
    for (EvHndlr* x : p->handlers.list)
        if (x == h) return x->state != COMPLETED;
    return false;
}

// The ranges are pairs of first and last code, both inclusive: entries 2 * i and 2 * i + 1 bound
// range i.
bool inRanges(const IProc::IProcOpts& o, uint32_t code) {
    for (uint32_t i = 0; i < o.rangeCount; ++i)
        if (code >= o.ranges[2 * i] && code <= o.ranges[2 * i + 1]) return true;
    return false;
}

// Access kinds of an execution fault: read (0) as documented, and execute (8), which Wine and
// processors with no-execute pages report.
bool readOrExecute(uint32_t kind) {
    return kind == 0 || kind == 8;
}

}  // namespace

const uint8_t W32Proc::kScratchStub[4] = {0x83, 0xC4, 0xEC, 0xCC};

// Answers 1 when the event is settled here, with mode telling how the thread goes on, and 2 when
// it has been handed to a handler. The order of the tests matters: repeat counting comes first,
// then the injected call's filter, then breakpoints, single steps and access violations, and last
// the general first-chance rules.
int W32Proc::onException(const DEBUG_EVENT& de, int32_t& mode) {
    const EXCEPTION_DEBUG_INFO& x = de.u.Exception;
    const EXCEPTION_RECORD& rec = x.ExceptionRecord;
    EventRecord& e = dbk->currentEvThread->event();
    auto* t = static_cast<W32Thread*>(e.thread);
    int answer = 1;
    mode = CONTINUE;
    uint32_t code = rec.ExceptionCode;
    uint32_t address = uint32_t(reinterpret_cast<uintptr_t>(rec.ExceptionAddress));
    if (!t) return answer;
    t->ctx.lastExceptionCode = code;
    if (code == kJavaException) {
        mode = EXCPT_CONTINUE;
        return answer;
    }
    // Exceptions raised during an injected function call leave the saved record alone, so the
    // program's own last exception stays available.
    if (!t->inFunctionCall) {
        t->exc.record = rec;
        t->exc.hasException = 1;
        t->exc.eventCounter = int32_t(gEventCounter);
    }
    bool firstChance = x.dwFirstChance != 0;
    if (!t->exc.seen) {
        t->exc.seen = 1;
        t->exc.lastAddress = address;
        t->exc.repeatCount = 0;
    } else if (address == t->exc.lastAddress) {
        if (++t->exc.repeatCount >= kRepeatLimit) {
            // From here on, the exception is treated as a second chance, so an endlessly repeated
            // fault ends in a stop instead of being passed on again.
            firstChance = false;
            // An endless fault loop inside a function call abandons the call.
            if (auto* call = static_cast<FCallHndlr*>(eval.args.fcall);
                call && call->callRunning && call->thread == t) {
                eval.args.threadDied = 1;
                postReduce(e, this, call, AT_BKPT, this, t);
                return 2;
            }
        }
    } else {
        t->exc.lastAddress = address;
        t->exc.repeatCount = 0;
    }
    t->exc.lastStoppedAt = 0;
    // During an injected call, first-chance exceptions go to the debuggee's own handlers before
    // any breakpoint lookup. A breakpoint at the loader breakpoint's address is the exception and
    // goes on to the code below.
    if (t->inFunctionCall && firstChance &&
        !(code == EXCEPTION_BREAKPOINT && address == loaderBpAddress)) {
        mode = EXCPT_CONTINUE;
        return answer;
    }

    if (code == EXCEPTION_BREAKPOINT) {
        t->exc.lastStoppedAt = address;
        AddrBreakHndlr* h = findAddrHndlr(this, address);
        // A planted handler of the kernel comes before the loader and scratch page steps. One that
        // is removed or no longer planted falls through to the byte check further down.
        if (h && !h->removed && h->planted) {
            postReduce(e, this, h, AT_BKPT, this, t);
            return 2;
        }
        DbkRegs* r = t->ctx.regs();
        // The first breakpoint that no handler owns is taken as the loader's. The thread is then
        // borrowed to call VirtualAlloc in the debuggee, and scratch.state follows the progress: 1
        // while allocating, 2 while the stub runs, 3 when done, 4 when given up.
        if (loaderBpAddress == 0) {
            loaderBpAddress = address;
            uint32_t va = findExport("KERNEL32.DLL", "VirtualAlloc", virtualAllocAddr);
            if (!va) scratch.state = 4;
            if (scratch.state == 0 && r) {
                scratch.savedRegs = *r;
                int32_t n = 0;
                // The 20 bytes are the five stack words of the call: the return address and
                // VirtualAlloc's four arguments. They are saved because the frame overwrites them.
                if (readRawMem(r->esp, 20, scratch.savedStack) == 20) {
                    // Returning to the breakpoint's own address makes the thread hit it again
                    // after the allocation, which brings control to the state 1 branch with the
                    // page in eax.
                    scratch.frame[0] = address;
                    if (DbkResult(writeMem(r->esp, 20, scratch.frame, &n)).isOk() && n == 20) {
                        r->eip = va;
                        scratch.state = 1;
                    } else {
                        scratch.state = 4;
                    }
                } else {
                    scratch.state = 4;
                }
            }
            return answer;
        }
        if (scratch.state == 1 && r) {
            int32_t n = 0;
            if (r->eax == 0 ||
                !DbkResult(writeMem(r->eax, sizeof kScratchStub, kScratchStub, &n)).isOk()) {
                // No page: the registers and stack of the loader breakpoint come back at once.
                scratch.state = 4;
                *r = scratch.savedRegs;
                writeMem(r->esp, 20, scratch.savedStack, &n);
                return answer;
            }
            scratch.page = r->eax;
            scratch.size = 4096;
            // The thread now runs the stub it was just given; the next breakpoint that no handler
            // owns is taken as the stub's end.
            r->eip = scratch.page;
            scratch.state = 2;
            return answer;
        }
        if (scratch.state == 2 && r) {
            *r = scratch.savedRegs;
            int32_t n = 0;
            // The registers are back already, so esp is the original one and the saved words
            // return to the place they were read from.
            writeMem(r->esp, 20, scratch.savedStack, &n);
            scratch.state = 3;
            if (loaderStubPending) {
                // Cleared before the call, so that the image start is handled once. A non-zero
                // answer holds the thread stopped here.
                loaderStubPending = 0;
                if (imageStartHandler(address, nullptr, this, t)) mode = NO_CONTINUE;
            }
            return answer;
        }
        uint8_t byte = 0;
        if (readRawMem(address, 1, &byte) == 1) {
            // A byte other than 0xCC means that the breakpoint was taken out after the thread had
            // hit it. The instruction pointer goes back so that the restored instruction runs
            // whole. A 0xCC still in place belongs to the program and is reported as a stop.
            if (byte != 0xCC) {
                t->ctx.backUpIP();
            } else {
                t->stopReasons = AT_BP;
                t->describe(x);
                mode = NO_CONTINUE;
            }
        }
        return answer;
    }

    if (code == EXCEPTION_SINGLE_STEP) {
        if (EvHndlr* owner = t->exc.stepOwner) {
            if (registered(this, owner)) {
                postReduce(e, this, owner, INSTR_STEP, this, t);
                return 2;
            }
            // The step's owner is gone or completed, so its link and the trace flag are cleared;
            // otherwise the thread would trap after each further instruction.
            t->exc.stepOwner = nullptr;
            t->ctx.setTraceFlag(0);
        }
        return answer;
    }

    if (code == EXCEPTION_ACCESS_VIOLATION && rec.NumberParameters >= 2) {
        uint32_t kind = uint32_t(rec.ExceptionInformation[0]);
        uint32_t fault = uint32_t(rec.ExceptionInformation[1]);
        // An execution fault is one where the address that could not be accessed is the faulting
        // instruction's own address.
        bool execFault = readOrExecute(kind) && address == fault;
        bool guarded = false;
        // The other case is an instruction elsewhere that reads from a guarded code page; this
        // counts only if a symbol table holds the address and marks its page guarded.
        if (readOrExecute(kind) && !execFault && (runHndlr->stmtPlanted || runHndlr->pagesGuarded))
            if (SymTab32* g = symTabHolding(fault)) guarded = g->guardedAt(fault) != 0;
        if ((runHndlr->stmtPlanted || runHndlr->pagesGuarded) && (execFault || guarded)) {
            firstChance = 0;
            runHndlr->faultAddress = fault;
            postReduce(e, this, runHndlr, PROTECT_FAULT, this, t);
            return 2;
        }
        if (dataFault(fault, kind == 1, address, t)) return 2;
        // The first execution fault at an address is simply retried. If it comes straight back,
        // repeatCount is 1 and the fault goes on to the rules below.
        if (execFault && t->exc.seen && t->exc.repeatCount == 0) return answer;
        if (!firstChance) {
            t->stopReasons = FAULT;
            t->describe(x);
            mode = NO_CONTINUE;
            return answer;
        }
    } else if (!firstChance) {
        // A noncontinuable exception stops the thread too, but leaves the stop reason and
        // description as they were.
        if (code != EXCEPTION_NONCONTINUABLE_EXCEPTION) {
            t->stopReasons = FAULT;
            t->describe(x);
        }
        mode = NO_CONTINUE;
        return answer;
    }

    // A first-chance exception the kernel does not take.
    if (t->inFunctionCall) {
        mode = EXCPT_CONTINUE;
    } else if (inRanges(opts, code)) {
        t->stopReasons = FIRST_CHANCE;
        t->describe(x);
        t->clearRepeat();
        // A code in the chosen ranges stops only if the client agrees. Otherwise swallowOnce,
        // which is used up by one exception, continues it as handled, and without that the
        // program's own handlers get it.
        if (t->sink && t->sink->stopOnException()) {
            mode = NO_CONTINUE;
        } else if (opts.swallowOnce) {
            opts.swallowOnce = 0;
            mode = CONTINUE;
        } else {
            mode = EXCPT_CONTINUE;
        }
    } else {
        mode = EXCPT_CONTINUE;
    }
    return answer;
}

int32_t imageStartHandler(uint32_t address, AddrBreakHndlr::CallBack*, W32Proc* p, W32Thread* t) {
    // The postponed module load comes before plantAll, so that breakpoints are planted with the
    // image's symbols loaded. Clearing deferredBase keeps the load from being repeated.
    if (p->markedImage && p->deferredBase) {
        p->eval.loadModule(nullptr, 0, p->path);
        p->deferredBase = 0;
    }
    p->plantAll();
    int32_t answer = 1;
    // A launched Java program stops at its main's first line, not at the launcher's start.
    if (p->java && p->java->launched) answer = 0;
    else if (p->sink) answer = p->sink->javaEntered(address, t);
    // The scratch page path calls this handler directly, with no callback planted at the address,
    // so the lookup comes before the removal.
    if (findAddrHndlr(p, address)) removeCallback(p, address, &imageStartHandler, nullptr, nullptr);
    return answer;
}

}  // namespace dbk
