// The evaluator host's request protocol: requests, function calls and scratch space.
#include "EvalHost.h"

#include <algorithm>
#include <cstring>

#include "CallStub.h"
#include "DbkTypes.h"

namespace dbk {

namespace {

uint32_t addressWord(const void* p) {
    return uint32_t(reinterpret_cast<uintptr_t>(p));
}

// Buffers only grow, so a larger one from an earlier request is kept. Growing may move the data,
// which ends the use of any address taken from it before.
void growTo(std::vector<char>& v, size_t n) {
    if (v.size() < n) v.resize(n);
}

}  // namespace

// Clears the answers and call counters of the previous request. The operands (a to e, inspector,
// member, pos and the like) are not touched and must be set by the caller. Stub and scratch use
// also carry over, as they belong to the process and not to one request.
void EvalHost::fill(int32_t kind, const char* text, int32_t resultLen) {
    args.kind = kind;
    args.done = 0;
    args.callAddress = 0;
    args.callsBegun = 0;
    args.callsRun = 0;
    args.busy = 1;
    if (text) {
        size_t n = std::strlen(text);
        growTo(args.text, n + 1);
        std::memcpy(args.text.data(), text, n + 1);
    } else {
        growTo(args.text, 1);
        args.text[0] = 0;
    }
    // resultLen is a minimum: for 100 the buffer keeps its 256 bytes, and runRequest offers the
    // evaluator all of them.
    growTo(args.result, resultLen > 0 ? size_t(resultLen) : 1);
    args.result[0] = 0;
    args.r1 = args.r2 = args.r3 = 0;
    args.resultWord = 0;
    args.o1 = args.o2 = args.o3 = nullptr;
    args.o4 = 0;
}

// The two events pass control back and forth, so only one side works on args at a time. Done is
// signalled both by a finished request and by runCall wanting a call; args.done tells the two
// apart.
bool EvalHost::issue() {
    if (!signals_) {
        serve();
        return true;
    }
    signals_->setRequest();
    signals_->waitDone();
    signals_->resetDone();
    return args.done != 0;
}

// Resumes the evaluator inside runCall, which answers 0 if threadDied was set here. A false result
// means that the evaluator has asked for another call, with its address in args.callAddress.
bool EvalHost::callReturned(bool threadDied) {
    args.callAddress = 0;
    if (threadDied) args.threadDied = 1;
    if (!signals_) return true;
    signals_->setRequest();
    signals_->waitDone();
    signals_->resetDone();
    return args.done != 0;
}

void EvalHost::callFinished() {
    args.fcall = nullptr;
    args.callAddress = 0;
    args.busy = 0;
}

ErrInfo EvalHost::requestResult() const {
    // The answer carries addresses into args, not copies, so the text must be read before the next
    // fill overwrites it.
    const uint32_t text = addressWord(args.result.data());
    const uint32_t cap = uint32_t(args.result.size());
    const uint32_t members[4] = {addressWord(args.o1), addressWord(args.o2),
                                 addressWord(args.o3), 0};
    switch (args.kind) {
        case REQ_EVALUATE: {
            const uint32_t words[5] = {args.r1, args.r2, args.r3, text, cap};
            return ErrInfo::evalResult(args.resultWord, words);
        }
        case REQ_MODIFY:
            return ErrInfo::modifyResult(args.resultWord, text, cap);
        case REQ_CONDITION:
            return ErrInfo::conditionResult(args.resultWord, text, cap);
        case REQ_INSPECT:
        case REQ_SUBINSPECT:
        case REQ_REFRESH: {
            ErrInfo e = ErrInfo::inspectResult(addressWord(args.waitingInspector));
            e.detail[1] = uint32_t(args.resultWord);
            return e;
        }
        case REQ_MEMBER:
            return ErrInfo::memberResult(args.resultWord, members, args.o4);
        case REQ_PROPERTY:
            return ErrInfo::propertyResult(args.resultWord, members, args.o4);
        default:
            return ErrInfo::propertyChangeResult(args.resultWord);
    }
}

void EvalHost::copyResult(char* buf, int32_t len) const {
    if (!buf || len <= 0) return;
    size_t n = strnlen(args.result.data(), args.result.size());
    // Leaves room for the terminator: "hello" with a len of 4 becomes "hel" and a 0.
    n = std::min(n, size_t(len - 1));
    std::memcpy(buf, args.result.data(), n);
    buf[n] = 0;
}

void EvalHost::reset() {
    args.run = 1;
    args.busy = 0;
    args.stub = 0;
    args.inUse = 0;
    args.fcall = nullptr;
    args.callAddress = 0;
    args.threadDied = 0;
    growTo(args.text, 256);
    growTo(args.result, 256);
    // Words saved from a thread of the previous process must not be written to a thread of the
    // next one.
    wordsSaved_ = false;
}

void EvalHost::stopThread() {
    // Cleared before the event is set, so that the woken thread sees it. The same event wakes both
    // serveRequests and runCall.
    args.run = 0;
    if (signals_) signals_->setRequest();
}

void EvalHost::serveRequests() {
    while (args.run) {
        signals_->waitRequest();
        // Reset before serving: once serve signals done, the other thread may set the next request
        // at once, and a later reset would wipe it out.
        signals_->resetRequest();
        if (!args.run) break;
        serve();
    }
}

void EvalHost::serve() {
    runRequest(evaluatorForRequest());
    // Thread state is restored and args.done set before the signal, since the waiting thread reads
    // both as soon as it wakes.
    finishRequest();
    if (signals_) signals_->setDone();
}

void EvalHost::runRequest(DbEval32* e) {
    char* text = args.text.data();
    char* out = args.result.data();
    const int32_t cap = int32_t(args.result.size());
    if (!e) {
        // The text stays empty, as fill left it.
        args.resultWord = 1;
        return;
    }
    switch (args.kind) {
        case REQ_EVALUATE:
            args.resultWord = e->evaluate(text, out, cap, &args.r1, args.a,
                                          EvalFrame{{args.b, args.c, args.d}}, args.e, &args.r2,
                                          &args.r3);
            break;
        case REQ_MODIFY:
            args.resultWord = e->modify(text, out, cap);
            break;
        case REQ_CONDITION:
            args.resultWord = e->evalCondition(text, out, cap);
            break;
        case REQ_INSPECT:
            args.resultWord =
                e->inspect(text, args.inspector, args.pos[0], args.pos[1], args.pos[2], 0);
            break;
        case REQ_SUBINSPECT:
            args.resultWord = e->subInspect(args.parent, args.inspector, args.subA, args.subB);
            break;
        case REQ_REFRESH:
            args.resultWord = e->refreshInspector(args.inspector);
            break;
        case REQ_MEMBER:
            args.resultWord =
                e->getMember(args.inspector, args.member, &args.o1, &args.o2, &args.o3, &args.o4);
            break;
        case REQ_PROPERTY:
            args.resultWord = e->getProperty(args.inspector, args.member, &args.o1, &args.o2,
                                             &args.o3, &args.o4);
            break;
        case REQ_CHANGE_PROPERTY:
            args.resultWord = e->changePropertyValue(args.inspector, args.member, text);
            break;
        default:
            args.resultWord = 1;
            break;
    }
    // The evaluator's text always ends inside the buffer.
    args.result[args.result.size() - 1] = 0;
}

void EvalHost::finishRequest() {
    args.done = 1;
    saveThreadRegs(0);
    if (wordsSaved_) {
        ThreadWords now;
        threadWords(now);
        ThreadWords w = saved_;
        // The call's own changes are dropped, including the AT_BP that beginCall set. Only
        // FCALL_RETURN is carried over if it was raised meanwhile.
        w.stopReasons = saved_.stopReasons | (now.stopReasons & FCALL_RETURN);
        setThreadWords(w);
        wordsSaved_ = false;
    }
    // After a call the host stays busy until callFinished, because the call's command still
    // exists.
    if (args.callsBegun == 0) args.busy = 0;
}

uint32_t EvalHost::prepareStub() {
    const uint32_t page = scratchPage();
    const uint32_t rtlUnwind = rtlUnwindAddress();
    if (!args.stub && rtlUnwind && page) {
        const auto stub = makeCallStub(rtlUnwind);
        // The stub goes to the bottom of the page, while scratch space is handed out from the top.
        // A partial write is not recorded, so the next call of this method writes it again.
        if (writeMem(page, stub.data(), int32_t(stub.size())) == int32_t(stub.size()))
            args.stub = page;
    }
    return scratchReady() && page && args.stub ? args.stub : 0;
}

uint32_t EvalHost::beginCall() {
    ThreadWords w;
    if (!signals_ || !threadWords(w)) return 0;
    if (threadOnEventException()) return 0;
    // Only the first call of a request saves the thread and registers a command; further ones
    // share both and are just counted.
    if (args.callsBegun == 0) {
        if (!prepareStub()) return 0;
        saveThreadRegs(1);
        // endCall resets the count but leaves the saved words, so a call begun after it in the
        // same request keeps the original words rather than the altered ones.
        if (!wordsSaved_) {
            saved_ = w;
            wordsSaved_ = true;
        }
        w.stopReasons = AT_BP;
        setThreadWords(w);
        args.callRegistration = registerCall();
        if (args.callRegistration.status() != ST_DEFERRED || !args.fcall) {
            // No command to run the call: the thread is left as it was.
            saveThreadRegs(0);
            setThreadWords(saved_);
            wordsSaved_ = false;
            args.fcall = nullptr;
            return 0;
        }
    }
    ++args.callsBegun;
    return callReturnAddress();
}

void EvalHost::endCall() {
    // Only a command that never ran is dropped here; one that has run stays until callFinished.
    if (!args.fcall || args.callsRun != 0) return;
    dropCall();
    args.fcall = nullptr;
    args.callsBegun = 0;
    args.busy = 0;
}

int32_t EvalHost::runCall(uint32_t address) {
    if (!signals_ || !args.fcall) return 0;
    args.callAddress = address ? address : args.stub;
    // Cleared before done is signalled, because from then on the other thread may set it in
    // callReturned.
    args.threadDied = 0;
    ++args.callsRun;
    signals_->setDone();
    signals_->waitRequest();
    signals_->resetRequest();
    // stopThread may have caused the wake-up, in which case the call counts as failed and the
    // evaluator can unwind.
    if (!args.run) args.threadDied = 1;
    return args.threadDied ? 0 : 1;
}

uint32_t EvalHost::scratchLimit() {
    if (!scratchPage()) return 0;
    return args.stub ? kPageSize - uint32_t(kCallStubSize) : kPageSize;
}

uint32_t EvalHost::allocScratch(int32_t n) {
    const uint32_t page = scratchPage();
    // The sum is taken in 64 bits so that it can't wrap past the limit check.
    if (n <= 0 || !page || uint64_t(args.inUse) + uint32_t(n) > scratchLimit()) return 0;
    // The answer is the block's highest byte, not its lowest. On an empty page, 16 bytes give page
    // + 4095 and cover page + 4080 to page + 4095; the next block answers page + 4079.
    const uint32_t answer = page + (kPageSize - 1) - args.inUse;
    args.inUse += uint32_t(n);
    return answer;
}

void EvalHost::freeScratch(uint32_t address) {
    const uint32_t page = scratchPage();
    // Only addresses inside the page's handed-out part mean anything.
    if (!page || address < page || address > page + (kPageSize - 1)) return;
    const uint32_t inUse = page + (kPageSize - 1) - address;
    // Works like a stack: freeing a block also frees those handed out after it. Freeing page +
    // 4079 leaves 16 bytes in use. An address below the used part would raise the count and is
    // ignored.
    if (inUse <= args.inUse) args.inUse = inUse;
}

}  // namespace dbk
