// The kernel's handling of one Java debug event.
#include "JavaEventCore.h"

#include "JavaVmLayout.h"

namespace dbk {

namespace {

// A breakpoint reached on a thread the kernel has not seen start: its Java thread is made from
// the ready event's thread list when its record is there.
bool findEventThread(JavaMemory& mem, JavaEventState& state, JavaEventHost& host) {
    if (host.hasJavaThread()) return true;
    uint32_t me = host.eventThreadId(), found = 0;
    walkThreadList(mem, state.threadList, [&](uint32_t record, uint32_t osId) {
        // The first matching record wins; later ones with the same id are ignored.
        if (!found && osId == me) found = record;
    });
    // Id 0 means the event's own thread. The host is asked again at the end, so true guarantees
    // that the Java thread is there.
    return found && host.makeJavaThread(0, found) && host.hasJavaThread();
}

}  // namespace

// Switches on the kind of the record; one that cannot be read lets the virtual machine run on.
// Only breakpoint, step and exception events can end in anything but RUN_ON.
JavaEventEnd handleJavaEvent(JavaMemory& mem, JavaEventState& state, JavaEventHost& host) {
    JvmDebugEvent e;
    if (!e.read(mem, state.record)) return JavaEventEnd::RUN_ON;
    switch (e.kind) {
        case JvmDebugEvent::READY:
            state.stepEnable = e.a;
            // Kept beyond this event because findEventThread walks the list again for a thread
            // still unknown at a breakpoint.
            state.threadList = e.d;
            walkReadyClasses(mem, e, [&](uint32_t record) { host.addClass(record); });
            walkThreadList(mem, e.d, [&](uint32_t record, uint32_t osId) {
                // A record without an OS id is skipped: passing 0 on would attach it to the
                // event's own thread.
                if (osId) host.makeJavaThread(osId, record);
            });
            return JavaEventEnd::RUN_ON;
        case JvmDebugEvent::THREAD_START: {
            uint8_t r[jvl::kThreadRecordBytes];
            // The bytes in r are not used; the read only proves that the whole record is readable
            // before a thread is made from it.
            if (e.a && mem.read(e.b, r, sizeof r)) host.makeJavaThread(0, e.b);
            return JavaEventEnd::RUN_ON;
        }
        case JvmDebugEvent::CLASS_LOAD:
            if (e.a) host.addClass(e.b);
            return JavaEventEnd::RUN_ON;
        case JvmDebugEvent::BREAKPOINT: {
            // The answer comes first: whatever else happens, the virtual machine runs the
            // original instruction.
            int32_t original = state.bytes.original(e.a);
            // A negative value means no original byte is known for this address, so the record is
            // left unanswered.
            if (original >= 0) JvmDebugEvent::answer(mem, state.record, uint32_t(original));
            if (!findEventThread(mem, state, host)) return JavaEventEnd::RUN_ON;
            if (state.firstBreakpoint) {
                state.firstBreakpoint = false;
                host.javaEntered();
            }
            if (original < 0) return JavaEventEnd::RUN_ON;  // not one of ours: nothing written
            // A pending Java step takes the breakpoint over and decides itself, so breakpointStops
            // is not asked. Another pending step is cancelled first, and then the breakpoint
            // decides.
            switch (host.pendingStep()) {
                case JavaEventHost::Pending::JAVA_STEP:
                    host.postToStep(true);
                    return JavaEventEnd::TO_STEP;
                case JavaEventHost::Pending::OTHER:
                    host.cancelPendingStep();
                    break;
                case JavaEventHost::Pending::NONE:
                    break;
            }
            return host.breakpointStops(e.a) ? JavaEventEnd::STOP : JavaEventEnd::RUN_ON;
        }
        case JvmDebugEvent::STEP:
            if (host.hasJavaThread() && host.pendingStep() == JavaEventHost::Pending::JAVA_STEP) {
                host.postToStep(false);
                return JavaEventEnd::TO_STEP;
            }
            return JavaEventEnd::RUN_ON;
        case JvmDebugEvent::EXCEPTION: {
            if (!host.hasJavaThread()) return JavaEventEnd::RUN_ON;
            host.exceptionThrown(e.b, host.classNameOf(e.c));
            int32_t xev = host.exceptionBreakpointStops();
            // A positive decision stops and 0 runs on. With no exception-event breakpoint (-1)
            // only an uncaught exception stops: -1 with e.b 0 gives STOP_FAULT, -1 with a catch
            // address gives RUN_ON.
            JavaEventEnd end = xev > 0                ? JavaEventEnd::STOP
                               : xev < 0 && e.b == 0 ? JavaEventEnd::STOP_FAULT
                                                     : JavaEventEnd::RUN_ON;
            // Java steps are dropped only when the thread really stops; an exception that runs on
            // leaves them pending.
            if (end != JavaEventEnd::RUN_ON) host.cancelJavaSteps();
            return end;
        }
        case JvmDebugEvent::OPCODE_CHANGED:
            state.bytes.changed(e.a, uint8_t(e.b));
            return JavaEventEnd::RUN_ON;
        case JvmDebugEvent::OUTPUT: {
            std::string text;
            if (readOutputText(mem, e, text)) host.output(e.a ? 1 : 0, text);
            return JavaEventEnd::RUN_ON;
        }
        default:
            return JavaEventEnd::RUN_ON;
    }
}

}  // namespace dbk
