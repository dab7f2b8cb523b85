// A Win32 thread's evaluation entries: evaluate, modify and conditions through the process's
// evaluator thread (DEFERRED while a function call of theirs runs), the call stack, scopes and
// variables straight from the evaluator.
#include <cstring>

#include "DbkLock.h"
#include "Eval32.h"
#include "IInspect32.h"
#include "W32Proc.h"
#include "W32Thread.h"

namespace dbk {

namespace {

// A null buffer or a len of 0 or less leaves buf untouched. Otherwise the text is cut to fit and
// always ended: "abcdef" with len 5 becomes "abcd" and its 0.
void copyText(const char* from, char* buf, int32_t len) {
    if (!buf || len <= 0) return;
    size_t n = std::strlen(from);
    if (n > size_t(len - 1)) n = size_t(len - 1);
    std::memcpy(buf, from, n);
    buf[n] = 0;
}

// The evaluator of the thread's process, with the thread made the host's current one.
DbEval32* evaluatorFor(W32Thread* t) {
    // One evaluator serves the whole process, so the calling thread has to be made current before
    // each use; fetch can answer null, which each caller tests for.
    Eval32& ev = t->w32proc()->eval;
    ev.current = t;
    return ev.fetch();
}

}  // namespace

// Runs the request through the argument block in ev.args, which the evaluations of the process's
// threads share: fill it, run it, then copy the results out of it. Each out pointer may be null.
DbkResultWord W32Thread::evaluate(const char* text, char* buf, int32_t len, uint32_t* r1,
                                  uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e,
                                  uint32_t* r2, uint32_t, uint32_t* r3, uint32_t* result) {
    DbkLock lock(dbk, "W32Thread::evaluates");
    Eval32& ev = w32proc()->eval;
    // Tested before fill, because a request still under way owns ev.args and filling it now would
    // overwrite that request's text and arguments.
    if (ev.args.busy) return DbkResult::error(ERR_EVAL_BUSY);
    if (!proc->isActive()) {
        copyText("????", buf, len);
        for (uint32_t* out : {r1, r2, r3, result})
            if (out) *out = 0;
        return DbkResult::error(ERR_EVAL);
    }
    ev.fill(REQ_EVALUATE, text, len);
    // runRequest is given only the thread, so whatever else the request needs must be in ev.args
    // before that call.
    ev.args.a = a, ev.args.b = b, ev.args.c = c, ev.args.d = d, ev.args.e = e;
    DbkResult r = ev.runRequest(this);
    // A deferred request has no results yet. Returning here leaves buf and the result words as the
    // caller passed them.
    if (r.status() == ST_DEFERRED) return r;
    if (r1) *r1 = ev.args.r1;
    if (r2) *r2 = ev.args.r2;
    if (r3) *r3 = ev.args.r3;
    if (result) *result = uint32_t(ev.args.resultWord);
    ev.copyResult(buf, len);
    return r;
}

// Takes the same path as evaluate with REQ_MODIFY, but passes on only the result word and the
// text; r1 to r3 have no counterpart here.
DbkResultWord W32Thread::modify(const char* text, char* buf, uint32_t, int32_t len,
                                uint32_t* result) {
    DbkLock lock(dbk, "W32Thread::modify");
    Eval32& ev = w32proc()->eval;
    if (ev.args.busy) return DbkResult::error(ERR_EVAL_BUSY);
    ev.fill(REQ_MODIFY, text, len);
    DbkResult r = ev.runRequest(this);
    // As in evaluate, buf and result stay unwritten while the request is deferred.
    if (r.status() == ST_DEFERRED) return r;
    if (result) *result = uint32_t(ev.args.resultWord);
    ev.copyResult(buf, len);
    return r;
}

// The condition's text goes through the shared argument block too, so a condition met while
// another request is busy gets ERR_EVAL_BUSY rather than a true or false answer.
DbkResultWord W32Thread::evalCondition(const char* text, char* buf, int32_t len, uint32_t,
                                       uint32_t* result) {
    DbkLock lock(dbk, "W32Thread::evalCondition");
    Eval32& ev = w32proc()->eval;
    if (ev.args.busy) return DbkResult::error(ERR_EVAL_BUSY);
    ev.fill(REQ_CONDITION, text, len);
    DbkResult r = ev.runRequest(this);
    if (r.status() == ST_DEFERRED) return r;
    if (result) *result = uint32_t(ev.args.resultWord);
    ev.copyResult(buf, len);
    return r;
}

// Its effect is the side effect: this thread becomes the evaluator's current one. The answer is 0
// in every case.
int32_t W32Thread::currSymTab() {
    DbkLock lock(dbk, "W32Thread::currSymTab");
    w32proc()->eval.current = this;
    return 0;
}

int32_t W32Thread::getCallCount() {
    DbkLock lock(dbk, "W32Thread::getCallCount");
    // The stack is walked only for a stopped thread; a running one reports no calls.
    if (runState != STOPPED) return 0;
    DbEval32* e = evaluatorFor(this);
    return e ? e->getCallCount() : 0;
}

void W32Thread::getCallHeader(uint32_t a, uint32_t b, uint32_t c) {
    DbkLock lock(dbk, "W32Thread::getCallHeader");
    if (runState != STOPPED) return;
    if (DbEval32* e = evaluatorFor(this)) e->getCallHeader(a, b, c);
}

DbkSrcPos W32Thread::getCallPos(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    DbkLock lock(dbk, "W32Thread::getCallPos");
    // The position {-6, 0, 0} stands for "no position", both for a thread that is not stopped and
    // for a missing evaluator.
    if (runState != STOPPED) return {-6, 0, 0};
    DbEval32* e = evaluatorFor(this);
    return e ? e->getCallPos(a, b, c, d) : DbkSrcPos{-6, 0, 0};
}

// The caller receives a newly allocated inspector and gives it back through delInsp.
DbkInspect* W32Thread::newInsp(const char* text, DbkSrcPos pos) {
    DbkLock lock(dbk, "W32Thread::newInsp");
    auto* in = new IInspect32(this);
    in->inspect(text, pos);
    return in;
}

DbkInspect* W32Thread::newInsp(DbkInspect* parent, uint32_t a, uint32_t b) {
    auto* in = new IInspect32(this);
    in->subInspect(dynamic_cast<IInspect32*>(parent), a, b);
    return in;
}

// The cast yields null for a null pointer or a foreign DbkInspect, and then nothing is deleted.
void W32Thread::delInsp(DbkInspect* insp) {
    if (auto* in = dynamic_cast<IInspect*>(insp)) delete in;
}

uint32_t W32Thread::getScopes(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e,
                              uint32_t f, uint32_t g) {
    DbkLock lock(dbk, "W32Thread::getScopes");
    DbEval32* ev = evaluatorFor(this);
    // A missing evaluator gives 0, which a caller cannot tell from an evaluator that answered 0.
    return ev ? ev->getScopes(a, b, c, d, e, f, g) : 0;
}

uint32_t W32Thread::getVariableInfo(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e) {
    DbkLock lock(dbk, "W32Thread::getVariableInfo");
    DbEval32* ev = evaluatorFor(this);
    // The evaluator takes one argument more than this entry offers; it is fixed at 0 here.
    return ev ? ev->getVariableInfo(a, b, c, d, e, 0) : 0;
}

}  // namespace dbk
