// A thread of the Java virtual machine, shown to the IDE beside the native thread that runs it:
// statement steps, frames, expressions, inspectors, scopes and variables.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "IThread.h"
#include "JavaInspector.h"
#include "JavaTContext.h"

namespace dbk {

class W32Proc;
class W32Thread;
class SymTabJava;
class StmtStepJvHndlr;

class JavaThread : public IThread {
  public:
    // getThreadInfo's record: the native thread's 25 words, then these.
    struct InfoTail {
        const char* name;
        const char* group;
        uint32_t recordWord16;
    };
    static constexpr int kNativeInfoWords = 25;
    // The IDE's evaluation callback: (buffer length, buffer, position, thread, expression).
    using EvalCallback = void (*)(int32_t len, char* buf, const DbkSrcPos* pos, DbkThread* thread,
                                  const char* expression);
    // getScopes's callback (user, scope) and getVariableInfo's.
    using ScopeCallback = int32_t (*)(void* user, const JavaScope* scope);
    using VariableCallback = int32_t (*)(void* user, int32_t hasLocation, uint32_t flags,
                                         int32_t scopeKind, uint32_t location, const char* type,
                                         const char* value, const char* name);

    // A Java thread on native thread n from the virtual machine's record at recordAddress.
    JavaThread(W32Thread* n, SymTabJava* table, uint32_t recordAddress);
    ~JavaThread() override;

    int32_t hasStopReason(uint32_t mask) override { return (stopReasons & mask) == mask; }
    uint32_t getStopReasons() override { return stopReasons; }
    DbkResultWord getThreadInfo(void* record) override;
    DbkResultWord stmtStep(int32_t noSource) override;
    DbkResultWord stmtStepOver(int32_t noSource) override;
    DbkResultWord instrStep() override { return DbkResult::ok(); }
    DbkResultWord instrStepOver() override { return DbkResult::ok(); }
    // (expression, buffer, length, out flags, position file, line, index, callback, -, out
    // error column, -, -, -).
    DbkResultWord evaluate(const char* text, char* buf, int32_t len, uint32_t* flags, uint32_t file,
                           uint32_t line, uint32_t index, uint32_t callback, uint32_t,
                           uint32_t* errorColumn, uint32_t, uint32_t*, uint32_t*) override;
    DbkResultWord modify(const char* text, char* buf, uint32_t, int32_t len,
                         uint32_t* out) override;
    DbkResultWord evalCondition(const char* text, char* buf, int32_t len, uint32_t,
                                uint32_t* result) override;
    int32_t currSymTab() override;
    int32_t getCallCount() override;
    // (frame counted from 1, buffer, length).
    void getCallHeader(uint32_t frame, uint32_t buf, uint32_t len) override;
    // (frame, out start position, out end position, out recursion number); answers the start.
    DbkSrcPos getCallPos(uint32_t frame, uint32_t start, uint32_t end, uint32_t recursion) override;
    DbkInspect* newInsp(const char* text, DbkSrcPos pos) override;
    // (inspector, member index, -).
    DbkInspect* newInsp(DbkInspect* parent, uint32_t member, uint32_t) override;
    void delInsp(DbkInspect* insp) override;
    // (position file, line, index, user, callback, -, -).
    uint32_t getScopes(uint32_t file, uint32_t line, uint32_t index, uint32_t user,
                       uint32_t callback, uint32_t, uint32_t) override;
    // (scope, frame selector, first index, flags, packed user and callback: see JavaVarRequest).
    uint32_t getVariableInfo(uint32_t scope, uint32_t selector, uint32_t first, uint32_t flags,
                             uint32_t request) override;
    DbkThread* getJavaThread() override { return nullptr; }
    DbkThread* getNativeThread() override;
    uint32_t getOsThreadId() override;
    DbkResultWord suspend() override { return DbkResult::ok(); }
    DbkResultWord resume() override { return DbkResult::ok(); }
    void changeSuspendSetting(int32_t s) override;
    ITContext* regContext() override { return &ctx; }

    // Sets the step mode (0 none, 1 into, 2 over); false when over finds no frame.
    bool setStepMode(int32_t mode);
    // The top frame's synthetic address (loading the view first).
    uint32_t currentAddress();
    W32Proc* w32proc() const;
    // Locks the kernel unless the Java record's no-lock flag is set.
    int noLock() const;

    W32Thread* native;
    SymTabJava* table;
    JavaStack stack;
    JavaInspectScope scope;
    StmtStepJvHndlr* pendingStep = nullptr;
    std::unique_ptr<JavaInspector> exprInspector;
    std::string exceptionClass;  // of the last exception event (at most 255 characters)
    uint32_t catchAt = 0;
    std::string lastValue;
    EvalCallback lastCallback = nullptr;  // the IDE's callback of the last evaluate
    JavaTContext ctx;

  private:
    // The scopes handed to the IDE stay until the thread goes (getVariableInfo names them).
    const JavaScope* keptScope(const JavaScope& s);
    std::vector<std::unique_ptr<JavaScope>> scopes_;
};

// getVariableInfo's last word points to this.
struct JavaVarRequest {
    void* user;
    JavaThread::VariableCallback callback;
};

}  // namespace dbk
