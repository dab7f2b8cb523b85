// The Java event handler of a process: the breakpoint on the virtual machine's event record, and
// each event handed to the portable event handling with this process as its host.
#pragma once
#include <cstdint>

#include "AddrBreakHndlr.h"
#include "EvHndlr.h"
#include "JavaEventCore.h"

namespace dbk {

class W32Proc;
class W32Thread;
class JavaThread;
class SymTab32;
class SymTabJava;

class JavaEvHndlr : public EvHndlr, private JavaEventHost {
  public:
    JavaEvHndlr(W32Proc* proc, SymTab32* module, SymTabJava* table);
    ~JavaEvHndlr() override;

    // Finds the record, says the debugger is present and plants the breakpoint on the hook.
    int start(DbkResult* result) override;
    int handleEvent() override;
    void cancel() override {}

    W32Proc* w32proc() const;

    uint32_t record = 0;
    uint8_t copy[28] = {};
    AddrBreakHndlr* hook = nullptr;
    SymTab32* module;
    SymTabJava* table;

  private:
    static int32_t hookReached(uint32_t address, AddrBreakHndlr::CallBack* cb, W32Proc* p,
                               W32Thread* t);
    void onEvent(W32Thread* n);

    // JavaEventHost.
    bool hasJavaThread() override;
    bool makeJavaThread(uint32_t osId, uint32_t record) override;
    uint32_t eventThreadId() override;
    void addClass(uint32_t record) override;
    void javaEntered() override;
    Pending pendingStep() override;
    void postToStep(bool breakpoint) override;
    void cancelPendingStep() override;
    bool breakpointStops(uint32_t key) override;
    void exceptionThrown(uint32_t catchAt, const std::string& className) override;
    int32_t exceptionBreakpointStops() override;
    void cancelJavaSteps() override;
    std::string classNameOf(uint32_t object) override;
    void output(uint32_t stream, const std::string& text) override;

    W32Thread* current_ = nullptr;  // the event's native thread while it is handled
    int posted_ = 0;                // the event went to a step command
    int xevEvent_ = 0;              // the exception-event breakpoint decided this event
};

// Makes the Java thread of native thread n from the record at recordAddress (once per thread):
// its suspend setting becomes EVENT_REPORTED, its stop reasons TINIT, and the IDE is told.
JavaThread* makeJavaThread(W32Thread* n, SymTabJava* table, uint32_t recordAddress);

}  // namespace dbk
