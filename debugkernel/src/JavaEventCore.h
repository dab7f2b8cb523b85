// The kernel's handling of one Java debug event, apart from the process objects it acts on:
// reading the record, the ready event's walks, threads, classes, breakpoint answers, steps,
// exceptions and program output.
#pragma once
#include <cstdint>
#include <string>

#include "JvmDebugEvent.h"

namespace dbk {

// What the process around the Java events does for them.
class JavaEventHost {
  public:
    // The event's native thread has a Java thread.
    virtual bool hasJavaThread() = 0;
    // Makes a Java thread for the native thread with Win32 id osId (0: the event's thread) from
    // the thread record at record. False when the process has no such native thread.
    virtual bool makeJavaThread(uint32_t osId, uint32_t record) = 0;
    virtual uint32_t eventThreadId() = 0;
    // A class record reported by the virtual machine (added once however often it comes).
    virtual void addClass(uint32_t record) = 0;
    // The IDE is told the first time a Java breakpoint is reached.
    virtual void javaEntered() = 0;

    // The pending step command of the event's Java thread.
    enum class Pending { NONE, JAVA_STEP, OTHER };
    virtual Pending pendingStep() = 0;
    // Posts to the pending Java step: AT_BKPT (breakpoint true) or STMT_FOUND.
    virtual void postToStep(bool breakpoint) = 0;
    virtual void cancelPendingStep() = 0;
    // The breakpoint with this key stops: an internal one always (and is removed), any other
    // when the IDE's hit answers nonzero.
    virtual bool breakpointStops(uint32_t key) = 0;

    // An exception event: where it is caught (0: nowhere) and the class name of the exception.
    virtual void exceptionThrown(uint32_t catchAt, const std::string& className) = 0;
    // The exception-event breakpoint's decision; -1 when the process has none.
    virtual int32_t exceptionBreakpointStops() = 0;
    virtual void cancelJavaSteps() = 0;
    // The class name of the object at the reference (empty when unknown).
    virtual std::string classNameOf(uint32_t object) = 0;

    // Program output for the event log: stream 0 or 1.
    virtual void output(uint32_t stream, const std::string& text) = 0;

  protected:
    ~JavaEventHost() = default;
};

// How an event ends.
enum class JavaEventEnd {
    RUN_ON,     // the virtual machine runs on
    STOP,       // the thread stops (breakpoint, step, exception)
    TO_STEP,    // handed to the pending Java step command, which decides
    STOP_FAULT, // an uncaught exception without an exception-event breakpoint
};

// The state the Java events keep per process.
struct JavaEventState {
    explicit JavaEventState(JavaMemory& mem) : bytes(mem) {}
    uint32_t record = 0;      // the event record's address (0: no export found)
    uint32_t stepEnable = 0;  // from the ready event
    uint32_t threadList = 0;  // the ready event's first thread record
    bool firstBreakpoint = true;
    JavaBkPtBytes bytes;      // the original bytes under the bytecode breakpoints, per address
};

// Handles the event in the record. Only word B is ever written back (a breakpoint's answer), so
// the breakpoint on the hook location stays in place.
JavaEventEnd handleJavaEvent(JavaMemory& mem, JavaEventState& state, JavaEventHost& host);

}  // namespace dbk
