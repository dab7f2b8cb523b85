// A Win32 inspector over the evaluator's inspector record. A stale inspector (its thread or
// process ended) answers fixed values without asking anyone.
#include "IInspect32.h"

#include <cstring>

#include "DbkLock.h"
#include "Eval32.h"
#include "FCallHndlr.h"
#include "IDbk.h"
#include "W32Proc.h"
#include "W32Thread.h"

namespace dbk {

namespace {

constexpr int32_t kStaleKind = 256;
constexpr uint32_t kStaleFlags = 4;

// Copies at most len - 1 characters, terminates the copy and returns its length without the zero.
// For "hello" and len 4, n drops from 5 to 3, buf gets "hel" and 3 is returned. A null text counts
// as empty; a null buf or a len of 0 or less writes nothing and returns 0.
int32_t copyOut(const char* text, char* buf, int32_t len) {
    if (!buf || len <= 0) return 0;
    if (!text) text = "";
    size_t n = std::strlen(text);
    if (n > size_t(len - 1)) n = size_t(len - 1);
    std::memcpy(buf, text, n);
    buf[n] = 0;
    return int32_t(n);
}

// The evaluator's record keeps its text pointers as 32-bit words. A zero word becomes a null
// pointer, which copyOut turns into an empty text.
const char* textAt(uint32_t word) {
    return reinterpret_cast<const char*>(uintptr_t(word));
}

}  // namespace

// Without an evaluator handle stays null. The object still exists, but usable() is then false and
// the methods give the same fixed answers as for a stale inspector.
IInspect32::IInspect32(W32Thread* t) : IInspect(t, t->proc), eval(&t->w32proc()->eval) {
    if (DbEval32* e = evaluator()) e->newInspector(&handle, 0);
}

IInspect32::~IInspect32() {
    // A deferred request may still be going to answer this object. FCallHndlr::takeResult writes
    // through waitingInspector, so the pointer must be cleared before the object goes away.
    if (eval->args.waitingInspector == this) eval->args.waitingInspector = nullptr;
    if (handle)
        if (DbEval32* e = eval->fetch()) e->delInspector(handle);
}

// Sets the current thread before fetching, so that whatever the evaluator asks of its host
// concerns this inspector's thread and not that of the last user.
DbEval32* IInspect32::evaluator() {
    eval->current = static_cast<W32Thread*>(thread);
    return eval->fetch();
}

// True means the request is over, not that it succeeded: callers must still read args.resultWord.
// When it is deferred, the result with its ticket is kept and this object is registered as
// waiting; FCallHndlr::takeResult hands over the answer once the debuggee's function call has
// returned or was cancelled.
bool IInspect32::run() {
    DbkResult r = eval->runRequest(static_cast<W32Thread*>(thread));
    if (r.status() != ST_DEFERRED) return true;
    eval->args.waitingInspector = this;
    result = r;
    return false;
}

int32_t IInspect32::kind() {
    // The fixed answer is given before the lock is taken and without touching the record. The
    // other getters follow the same pattern.
    if (!usable()) return kStaleKind;
    DbkLock lock(proc->dbk, "IInspect32::kind");
    return record()->kind;
}

uint32_t IInspect32::flags() {
    if (!usable()) return kStaleFlags;
    DbkLock lock(proc->dbk, "IInspect32::flags");
    return record()->flags;
}

int32_t IInspect32::memberCount() {
    if (!usable()) return 0;
    DbkLock lock(proc->dbk, "IInspect32::memberCount");
    // After setIspectRange this is the count given there, since that call overwrites the field.
    return int32_t(record()->memberCount);
}

int32_t IInspect32::propertyCount() {
    if (!usable()) return 0;
    DbkLock lock(proc->dbk, "IInspect32::propertyCount");
    return int32_t(record()->propertyCount);
}

int32_t IInspect32::methodCount() {
    if (!usable()) return 0;
    DbkLock lock(proc->dbk, "IInspect32::methodCount");
    return int32_t(record()->methodCount);
}

int32_t IInspect32::titleLine(char* buf, int32_t len) {
    if (!usable()) return copyOut("", buf, len);
    DbkLock lock(proc->dbk, "IInspect32::titleLine");
    return copyOut(textAt(record()->title), buf, len);
}

int32_t IInspect32::typeName(char* buf, int32_t len) {
    if (!usable()) return copyOut("", buf, len);
    DbkLock lock(proc->dbk, "IInspect32::typeName");
    return copyOut(textAt(record()->typeName), buf, len);
}

uint32_t IInspect32::address() {
    if (!usable()) return 0;
    DbkLock lock(proc->dbk, "IInspect32::address");
    return record()->address;
}

int32_t IInspect32::value(char* buf, int32_t len) {
    if (!usable()) return copyOut("", buf, len);
    DbkLock lock(proc->dbk, "IInspect32::value");
    return copyOut(textAt(record()->value), buf, len);
}

int32_t IInspect32::originalString(char* buf, int32_t len) {
    if (!usable()) return copyOut("", buf, len);
    DbkLock lock(proc->dbk, "IInspect32::originalString");
    return copyOut(textAt(record()->original), buf, len);
}

int32_t IInspect32::errStr(char* buf, int32_t len) {
    if (!usable()) return copyOut("", buf, len);
    DbkLock lock(proc->dbk, "IInspect32::errStr");
    DbEval32* e = evaluator();
    // The text belongs to the evaluator, not to this inspector: no handle is passed, so it may
    // stem from a request made for another one.
    return copyOut(e ? e->errStr() : "", buf, len);
}

// Narrows the inspector to count elements starting at index. The start is added later by
// subInspect when this inspector is the parent, and memberCount() answers the new count.
DbkResultWord IInspect32::setIspectRange(int32_t index, int32_t count) {
    if (!usable()) return DbkResult::ok();
    DbkLock lock(proc->dbk, "IInspect32::setIspectRange");
    record()->flags |= EvalInspectRecord::kRangeSet;
    record()->rangeIndex = uint32_t(index);
    record()->memberCount = uint32_t(count);
    return DbkResult::ok();
}

int32_t IInspect32::inspectRangeIndex() {
    if (!usable()) return 0;
    DbkLock lock(proc->dbk, "IInspect32::inspectRangeIndex()");
    return int32_t(record()->rangeIndex);
}

DbkSrcPos IInspect32::objectSourcePos() {
    if (!usable()) return {0, 0, 0};
    DbkLock lock(proc->dbk, "IInspect32::objectSourcePos");
    const int32_t* p = record()->sourcePos;
    return {p[0], p[1], p[2]};
}

// Returns ok, an evaluation error, or a deferred result whose ticket identifies the pending
// answer. In the busy and deferred cases both buffers get a placeholder in braces, so the caller
// has something to show.
DbkResultWord IInspect32::readPart(int32_t kind, int32_t n, char* name, int32_t nameLen,
                                   char* val, int32_t valLen) {
    if (!usable()) return DbkResult::error(ERR_EVAL);
    DbkLock lock(proc->dbk, kind == REQ_MEMBER ? "IInspect32::getMember"
                                               : "IInspect32::getProperty");
    // The argument block is shared by the inspectors of the process. The test must come before
    // fill(), or a request still running would have its arguments overwritten.
    if (eval->args.busy) {
        copyOut("{eval reentered}", name, nameLen);
        copyOut("{eval reentered}", val, valLen);
        return DbkResult::error(ERR_EVAL_BUSY);
    }
    eval->fill(kind, nullptr, 0);
    eval->args.inspector = handle;
    eval->args.member = n;
    if (!run()) {
        copyOut("{deferred}", name, nameLen);
        copyOut("{deferred}", val, valLen);
        return result;
    }
    // The output texts sit in the shared argument block, so they are copied out under the lock
    // before another request can reuse it.
    copyOut(eval->args.o1, name, nameLen);
    copyOut(eval->args.o2, val, valLen);
    return eval->args.resultWord == 0 ? DbkResult::ok() : DbkResult::error(ERR_EVAL);
}

DbkResultWord IInspect32::getMember(int32_t n, char* name, int32_t nameLen, char* val,
                                    int32_t valLen) {
    return readPart(REQ_MEMBER, n, name, nameLen, val, valLen);
}

DbkResultWord IInspect32::getProperty(int32_t n, char* name, int32_t nameLen, char* val,
                                      int32_t valLen) {
    return readPart(REQ_PROPERTY, n, name, nameLen, val, valLen);
}

// Goes straight to the evaluator without a request, so it cannot answer deferred. The result is
// the evaluator's own word, with -1 for a stale inspector or a missing evaluator.
DbkResultWord IInspect32::getMeth(int32_t n, char* buf, int32_t len) {
    if (!usable()) return DbkResultWord(-1);
    DbkLock lock(proc->dbk, "IInspect32::getMeth");
    DbEval32* e = evaluator();
    return e ? DbkResultWord(e->getMeth(handle, EvalWord(n),
                                        EvalWord(reinterpret_cast<uintptr_t>(buf)),
                                        EvalWord(len), 0, 0))
             : DbkResultWord(-1);
}

// Answers the count kept from the last inspection without asking the evaluator; -1 means the
// inspector is unusable.
int32_t IInspect32::inspRc() {
    if (!usable()) return -1;
    DbkLock lock(proc->dbk, "W32Thread::inspRc");
    return count;
}

DbkResultWord IInspect32::refreshInspector() {
    if (!usable()) return DbkResultWord(-1);
    DbkLock lock(proc->dbk, "IInspect32::refreshInspector");
    result = DbkResult::ok();
    // A count other than zero is answered as it stands. Only an inspector whose count is 0 sends a
    // refresh request.
    if (count != 0) return DbkResultWord(count);
    if (eval->args.busy) {
        result = DbkResult::error(ERR_EVAL_BUSY);
        return DbkResultWord(-1);
    }
    eval->fill(REQ_REFRESH, nullptr, 0);
    eval->args.inspector = handle;
    // A deferred refresh also returns 0. The caller tells it from a real zero by result, which
    // run() has set to the deferred status.
    if (!run()) return 0;
    return DbkResultWord(eval->args.resultWord);
}

int32_t IInspect32::verifyInspector() {
    if (!usable()) return -1;
    DbkLock lock(proc->dbk, "IInspect32::verifyInspector");
    DbEval32* e = evaluator();
    return e ? e->verifyInspector(handle) : -1;
}

DbkResultWord IInspect32::changeInspectValue(const char* text) {
    if (!usable()) return DbkResultWord(-1);
    DbkLock lock(proc->dbk, "IInspect32::changeInspectValue");
    DbEval32* e = evaluator();
    return e ? DbkResultWord(e->changeInspectValue(
                   handle, EvalWord(reinterpret_cast<uintptr_t>(text)), 0))
             : DbkResultWord(-1);
}

// Setting a property may run code in the debuggee, so unlike changeInspectValue this goes through
// a request and can return a deferred result. It also refuses while another request is running.
DbkResultWord IInspect32::changePropertyValue(int32_t n, const char* text) {
    if (!usable()) return DbkResult::error(ERR_EVAL);
    DbkLock lock(proc->dbk, "IInspect32::changePropertyValue");
    if (eval->args.busy) return DbkResult::error(ERR_EVAL_BUSY);
    eval->fill(REQ_CHANGE_PROPERTY, text, 0);
    eval->args.inspector = handle;
    eval->args.member = n;
    if (!run()) return result;
    return eval->args.resultWord == 0 ? DbkResult::ok() : DbkResult::error(ERR_EVAL);
}

void IInspect32::setOptions(uint32_t options) {
    if (!usable()) return;
    DbkLock lock(proc->dbk, "IInspect32::setOptions");
    if (DbEval32* e = evaluator()) e->setOptions(handle, options, 0, 0, 0);
}

// Has no return value: result tells whether the inspection was done, refused as busy or deferred,
// and count holds the evaluator's answer.
void IInspect32::inspect(const char* text, DbkSrcPos pos) {
    DbkLock lock(proc->dbk, "IInspect32::inspect");
    result = DbkResult::ok();
    if (!handle) return;
    // A new text starts at its first element again, whatever range an earlier setIspectRange had
    // chosen.
    record()->rangeIndex = 0;
    if (eval->args.busy) {
        result = DbkResult::error(ERR_EVAL_BUSY);
        return;
    }
    eval->fill(REQ_INSPECT, text, 0);
    eval->args.inspector = handle;
    eval->args.pos[0] = pos.file, eval->args.pos[1] = pos.line, eval->args.pos[2] = pos.index;
    // While the answer is pending count is 0, so no number from an earlier inspection is shown for
    // the new text.
    count = run() ? eval->args.resultWord : 0;
}

// Fills this inspector from a part of parent. Both need a handle, because the evaluator reads from
// one record and writes to the other.
void IInspect32::subInspect(IInspect32* parent, uint32_t a, uint32_t b) {
    DbkLock lock(proc->dbk, "IInspect32::subInspect");
    if (!handle || !parent || !parent->handle) {
        result = DbkResult::error(ERR_EVAL);
        return;
    }
    if (eval->args.busy) {
        result = DbkResult::error(ERR_EVAL_BUSY);
        return;
    }
    result = DbkResult::ok();
    // The caller counts b from the start of the parent's range, the evaluator from the start of
    // the whole value. With a range starting at 10, b = 3 becomes 13; with no range set b is
    // passed unchanged.
    if (parent->record()->flags & EvalInspectRecord::kRangeSet) b += parent->record()->rangeIndex;
    eval->fill(REQ_SUBINSPECT, nullptr, 0);
    eval->args.parent = parent->handle;
    eval->args.inspector = handle;
    eval->args.subA = a;
    eval->args.subB = b;
    count = run() ? eval->args.resultWord : 0;
    // The parent's offset is already contained in b, so this inspector starts with an offset of
    // its own of 0.
    record()->rangeIndex = 0;
}

}  // namespace dbk
