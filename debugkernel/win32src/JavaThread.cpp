// A Java thread's slots: its record and names, statement steps, frames and call headers,
// expressions through inspectors or the IDE's evaluation callback, scopes and variables.
#include "JavaThread.h"

#include <cstring>
#include <strings.h>

#include "DbkClntOps.h"
#include "DbkLock.h"
#include "IDbk.h"
#include "JavaInspect.h"
#include "JavaLineBkPt.h"
#include "StmtStepJvHndlr.h"
#include "SymTabJava.h"
#include "W32Proc.h"
#include "W32Thread.h"

namespace dbk {

namespace {

// Answers the IDE's questions about a Java thread from a view that is loaded once per stop.
// Queries that need frames call ctx.load(), which fills stack, and then read stack, scope or
// table. Results feed later calls: evaluate leaves an inspector and its callback for modify, and
// getScopes hands out pointers that getVariableInfo takes back. While an evaluation callback runs,
// the no-lock flag is 1, and evaluate, newInsp on a text and delInsp honour it.
// changeSuspendSetting drops the view when the thread runs on.
DbkResultWord answer(int32_t code) {
    return code == 0 ? DbkResultWord(DbkResult::ok()) : DbkResultWord(DbkResult::error(uint32_t(code)));
}

// Cuts the text to len - 1 characters so that the ending 0 fits: "method" with len 5 gives "meth".
// A null buffer or a length below 1 writes nothing.
void copyOut(const std::string& s, char* buf, int32_t len) {
    if (!buf || len <= 0) return;
    size_t n = s.size() < size_t(len - 1) ? s.size() : size_t(len - 1);
    std::memcpy(buf, s.data(), n);
    buf[n] = 0;
}

JavaPosition positionOf(uint32_t file, uint32_t line) {
    JavaPosition p;
    p.file = int32_t(file);
    p.line = int32_t(line);
    return p;
}

}  // namespace

// Members are built in the header's order, so stack exists before scope receives it. n and t are
// used at once and must not be null, although later methods allow for a missing native thread.
JavaThread::JavaThread(W32Thread* n, SymTabJava* t, uint32_t recordAddress)
    : IThread(n->dbk, n->proc),
      native(n),
      table(t),
      stack(t->files),
      scope(t->files, t->values, stack),
      ctx(this) {
    vmThread = 2;
    stack.readRecord(recordAddress);
    JavaProc* j = t->java;
    // The applet viewer names the applet's thread after the applet's class.
    std::string cls;
    if (j->applet && appletClassOfThread(stack.name, cls)) {
        j->appletClassName = cls;
        t->files.appletClassName = cls;
    }
}

// The native thread's link is cleared only if it still names this object; it may point to another
// Java thread by now. A native thread that is set must still be alive here.
JavaThread::~JavaThread() {
    if (native && native->java == this) native->java = nullptr;
}

W32Proc* JavaThread::w32proc() const {
    return static_cast<W32Proc*>(proc);
}

int JavaThread::noLock() const {
    return table->java->noLock;
}

// The native thread fills the first 25 words, so the tail starts at byte 100 and the caller's
// record needs room for both. The two name pointers lead into this thread's own strings and last
// no longer than those do.
DbkResultWord JavaThread::getThreadInfo(void* record) {
    if (!native) return DbkResult::error(ERR_NOT_ACTIVE);
    DbkResultWord r = native->getThreadInfo(record);
    if (!DbkResult(r).isOk()) return r;
    auto* tail = reinterpret_cast<InfoTail*>(static_cast<uint32_t*>(record) + kNativeInfoWords);
    tail->name = stack.name.c_str();
    tail->group = stack.groupName.c_str();
    std::memcpy(&tail->recordWord16, stack.record + 16, 4);
    return r;
}

// The handler's second argument is 1 for stepping into calls and 0 for stepping over them, unlike
// setStepMode, where over is 2.
DbkResultWord JavaThread::stmtStep(int32_t) {
    DbkLock lock(dbk, "JavaThread::stmtStep");
    return addHndlr(proc->handlers, new StmtStepJvHndlr(this, 1));
}

DbkResultWord JavaThread::stmtStepOver(int32_t) {
    DbkLock lock(dbk, "JavaThread::stmtStepOver");
    return addHndlr(proc->handlers, new StmtStepJvHndlr(this, 0));
}

bool JavaThread::setStepMode(int32_t mode) {
    ctx.load();
    return stack.setStepMode(mode, table->steps);
}

// The answer 0x80000000 stands both for a view that could not be loaded and for a stopped thread
// without frames.
uint32_t JavaThread::currentAddress() {
    ctx.load();
    return ctx.loaded ? ctx.regsBlock.eip : 0x80000000u;
}

DbkResultWord JavaThread::evaluate(const char* text, char* buf, int32_t len, uint32_t* flags,
                                   uint32_t file, uint32_t line, uint32_t, uint32_t callback,
                                   uint32_t, uint32_t* errorColumn, uint32_t, uint32_t*,
                                   uint32_t*) {
    DbkLock lock(dbk, "JavaThread::evaluate", noLock());
    ctx.load();
    auto cb = reinterpret_cast<EvalCallback>(uintptr_t(callback));
    // Kept even when null, so modify and evalCondition use the callback of the latest evaluate, or
    // none.
    lastCallback = cb;
    JavaEvalCallback call;
    if (cb)
        call = [this, cb](int32_t n, char* b, const JavaPosition& p, const std::string& e) {
            DbkSrcPos pos{p.file, p.line, p.table};
            // The IDE may call back into this thread from the callback; the flag spares those
            // nested calls the kernel lock. It must be set before the call and cleared after it.
            table->java->noLock = 1;
            cb(n, b, &pos, this, e.c_str());
            table->java->noLock = 0;
        };
    int32_t f = 0, col = -1;
    int32_t r = evaluateJava(scope, text ? text : "", buf, len, f, positionOf(file, line), call,
                             col, &exprInspector);
    // Both outputs are written on failure too; the column stays -1 unless the evaluation sets it.
    if (flags) *flags = uint32_t(f);
    if (errorColumn) *errorColumn = uint32_t(col);
    return answer(r);
}

// Works on the inspector that the last evaluate left in exprInspector. Loading a new stop resets
// that inspector, so a modify must follow an evaluate of the same stop.
DbkResultWord JavaThread::modify(const char* text, char* buf, uint32_t, int32_t len,
                                 uint32_t* out) {
    DbkLock lock(dbk, "JavaThread::modify");
    ctx.load();
    EvalCallback cb = lastCallback;
    JavaEvalCallback call;
    if (cb)
        call = [this, cb](int32_t n, char* b, const JavaPosition& p, const std::string& e) {
            DbkSrcPos pos{p.file, p.line, p.table};
            table->java->noLock = 1;
            cb(n, b, &pos, this, e.c_str());
            table->java->noLock = 0;
        };
    int32_t o = -1;
    int32_t r = modifyJava(scope, exprInspector, text ? text : "", buf, len, o, call);
    if (out) *out = uint32_t(o);
    return answer(r);
}

// Evaluates into a local buffer and leaves the caller's untouched. The condition holds when the
// result text is "true" in any letter case; the answer is then 0xFFFFFFFF, otherwise 0.
DbkResultWord JavaThread::evalCondition(const char* text, char*, int32_t, uint32_t,
                                        uint32_t* result) {
    char buf[100] = {};
    uint32_t flags = 0, col = 0;
    DbkResultWord r = evaluate(text, buf, sizeof buf, &flags, 0, 0, JavaPosition::kTableIndex,
                               uint32_t(uintptr_t(lastCallback)), 0, &col, 0, nullptr, nullptr);
    if (result) *result = strcasecmp(buf, "true") == 0 ? uint32_t(-1) : 0;
    return r;
}

int32_t JavaThread::currSymTab() {
    DbkLock lock(dbk, "JavaThread::currSymTab()");
    // The cast to the base class comes before the pointer becomes a number, so whoever turns it
    // back into a DbkSymTab pointer gets the right address.
    return table ? int32_t(uintptr_t(static_cast<DbkSymTab*>(table))) : 0;
}

int32_t JavaThread::getCallCount() {
    DbkLock lock(dbk, "JavaThread::getCallCount()");
    if (!proc->active || runState != STOPPED) return 0;
    ctx.load();
    return int32_t(stack.frames.size());
}

void JavaThread::getCallHeader(uint32_t frame, uint32_t buf, uint32_t len) {
    DbkLock lock(dbk, "JavaThread::getCallHeader()");
    ctx.load();
    // A length above 0x7FFFFFFF turns negative in the cast, and copyOut then writes nothing.
    copyOut(stack.callHeader(int32_t(frame)), reinterpret_cast<char*>(uintptr_t(buf)),
            int32_t(len));
}

DbkSrcPos JavaThread::getCallPos(uint32_t frame, uint32_t start, uint32_t end,
                                 uint32_t recursion) {
    DbkLock lock(dbk, "JavaThread::getCallPos()");
    ctx.load();
    DbkSrcPos s{0, 0, JavaPosition::kTableIndex}, e = s;
    const JavaFrame* f = stack.frame(int32_t(frame));
    JavaMethod* m = f ? stack.methodOf(*f) : nullptr;
    if (f && m) {
        uint32_t at = stack.addressOf(*f);
        // The file index is in bits 16 to 30, and the mask removes the top bit: 0x80030012 gives
        // file 3. The lines come from the method, so the range spans the whole method and not just
        // the current statement.
        s.file = e.file = int32_t((at >> 16) & 0x7FFF);
        s.line = int32_t(m->startLine);
        e.line = int32_t(m->endLine);
    }
    if (auto* out = reinterpret_cast<DbkSrcPos*>(uintptr_t(start))) *out = s;
    if (auto* out = reinterpret_cast<DbkSrcPos*>(uintptr_t(end))) *out = e;
    if (auto* out = reinterpret_cast<int32_t*>(uintptr_t(recursion)))
        *out = f ? stack.recursionOf(int32_t(frame)) : -1;
    return s;
}

DbkInspect* JavaThread::newInsp(const char* text, DbkSrcPos pos) {
    DbkLock lock(dbk, "JavaThread::newInsp()", noLock());
    // getCallCount also loads the view, and its 0 covers a process that is not active and a thread
    // that is not stopped.
    if (!text || !*text || getCallCount() == 0) return nullptr;
    auto in = inspectJavaExpression(scope, text, positionOf(uint32_t(pos.file), uint32_t(pos.line)),
                                    0);
    return in ? new JavaInspect(this, std::move(in)) : nullptr;
}

DbkInspect* JavaThread::newInsp(DbkInspect* parent, uint32_t member, uint32_t) {
    DbkLock lock(dbk, "JavaThread::newInsp()");
    auto* p = dynamic_cast<JavaInspect*>(parent);
    // An inspector belongs to the thread that made it; a null parent, one of another kind or one
    // of another thread gives null.
    if (!p || p->java != this) return nullptr;
    auto in = p->insp->memberInspector(member);
    return in ? new JavaInspect(this, std::move(in)) : nullptr;
}

void JavaThread::delInsp(DbkInspect* insp) {
    DbkLock lock(dbk, "JavaThread::delInsp()", noLock());
    if (auto* j = dynamic_cast<JavaInspect*>(insp)) delete j;
}

// A scope counts as known when method and class both match, so repeated queries get the same
// pointer and add no entry. Each scope has its own allocation, because pointers into the vector
// itself would break when it grows.
const JavaScope* JavaThread::keptScope(const JavaScope& s) {
    for (const auto& k : scopes_)
        if (k->method == s.method && k->cls == s.cls) return k.get();
    scopes_.push_back(std::make_unique<JavaScope>(s));
    return scopes_.back().get();
}

uint32_t JavaThread::getScopes(uint32_t file, uint32_t line, uint32_t, uint32_t user,
                               uint32_t callback, uint32_t, uint32_t) {
    DbkLock lock(dbk, "JavaThread::getScopes()");
    auto cb = reinterpret_cast<ScopeCallback>(uintptr_t(callback));
    if (!cb) return 0;
    ctx.load();
    return uint32_t(javaScopes(scope, positionOf(file, line), [&](const JavaScope& s) {
        return cb(reinterpret_cast<void*>(uintptr_t(user)), keptScope(s));
    }));
}

uint32_t JavaThread::getVariableInfo(uint32_t scopeWord, uint32_t selector, uint32_t first,
                                     uint32_t flags, uint32_t request) {
    DbkLock lock(dbk, "JavaThread::getVariableInfo()");
    auto* req = reinterpret_cast<const JavaVarRequest*>(uintptr_t(request));
    const JavaScope* s = nullptr;
    // The word from the IDE is only compared with the kept scopes and is not dereferenced unless
    // it matches one; an unknown word answers 0.
    for (const auto& k : scopes_)
        if (uintptr_t(k.get()) == uintptr_t(scopeWord)) s = k.get();
    if (!req || !req->callback || !s) return 0;
    ctx.load();
    return uint32_t(javaVariables(
        scope, *s, int32_t(selector), int32_t(first), int32_t(flags), [&](const JavaVariable& v) {
            // The copy keeps the value text alive after the callback returns, until the next
            // variable replaces it. Type and name have no such copy.
            lastValue = v.value;
            return req->callback(req->user, v.hasLocation ? 1 : 0, v.flags, v.scopeKind,
                                 v.location, v.type.c_str(), lastValue.c_str(), v.name.c_str());
        }));
}

DbkThread* JavaThread::getNativeThread() {
    return native;
}

uint32_t JavaThread::getOsThreadId() {
    return native ? native->osTid : 0;
}

void JavaThread::changeSuspendSetting(int32_t s) {
    IThread::changeSuspendSetting(s);
    // load() returns early while the view is marked loaded, so without this unload the next stop
    // would still show the old frames.
    if (s == NOT_SUSPENDED) ctx.unload();
}

}  // namespace dbk
