// Recursive object monitors with wait and notify, and system monitors over CRITICAL_SECTION.
#include <windows.h>

#include <unordered_map>

#include "Vm.h"

namespace vm {
namespace {
// Guarded by the table lock. Owner 0 means free and goes with count 0; count is the owner's
// nesting depth. Entering threads sleep on released, waiting ones on notified.
struct Monitor {
    DWORD owner = 0;
    uint32_t count = 0;
    CONDITION_VARIABLE released = CONDITION_VARIABLE_INIT;
    CONDITION_VARIABLE notified = CONDITION_VARIABLE_INIT;
};

struct MonitorTable {
    CRITICAL_SECTION lock;
    std::unordered_map<Handle*, Monitor*> monitors;
    MonitorTable() { InitializeCriticalSection(&lock); }
};
MonitorTable& table() {
    static MonitorTable* t = new MonitorTable;
    return *t;
}

// Call with the table lock held, since a first use inserts into the map. The Monitor is a separate
// heap object, so its pointer survives rehashing.
Monitor* monitorOf(Handle* h) {
    Monitor*& m = table().monitors[h];
    if (!m) m = new Monitor;
    return m;
}

// The sleep gives up the table lock and retakes it before returning. The loop rechecks the owner
// because another thread may have got in first. Count is 1 for an entry, or the saved depth after
// a wait.
void acquire(MonitorTable& t, Monitor* m, DWORD me, uint32_t count) {
    while (m->owner && m->owner != me) SleepConditionVariableCS(&m->released, &t.lock, INFINITE);
    m->owner = me;
    m->count += count;
}
}  // namespace

void MonitorEnter(Handle* h) {
    MonitorTable& t = table();
    EnterCriticalSection(&t.lock);
    acquire(t, monitorOf(h), GetCurrentThreadId(), 1);
    LeaveCriticalSection(&t.lock);
}

bool MonitorExit(Env* env, Handle* h) {
    MonitorTable& t = table();
    EnterCriticalSection(&t.lock);
    Monitor* m = monitorOf(h);
    bool owned = m->owner == GetCurrentThreadId();
    // A non-owner never touches the count, and an exit at depth 2 only lowers it to 1.
    if (owned && --m->count == 0) {
        m->owner = 0;
        WakeAllConditionVariable(&m->released);
    }
    LeaveCriticalSection(&t.lock);
    if (!owned)
        SignalException(env, "java/lang/IllegalMonitorStateException", "current thread not owner");
    return owned;
}

bool MonitorWait(Env* env, Handle* h, int64_t millis) {
    MonitorTable& t = table();
    DWORD me = GetCurrentThreadId();
    EnterCriticalSection(&t.lock);
    Monitor* m = monitorOf(h);
    if (m->owner != me) {
        LeaveCriticalSection(&t.lock);
        SignalException(env, "java/lang/IllegalMonitorStateException", "current thread not owner");
        return false;
    }
    // Waiting gives up every nesting level at once: a depth of 3 is saved, cleared, and restored
    // by acquire.
    uint32_t saved = m->count;
    m->owner = 0;
    m->count = 0;
    WakeAllConditionVariable(&m->released);
    // Zero or less waits without limit. Long waits are capped at 0x7FFFFFFF ms, about 24.8 days,
    // so that the cast cannot wrap or yield INFINITE.
    DWORD timeout = millis <= 0 ? INFINITE : millis >= 0x7FFFFFFF ? 0x7FFFFFFF : DWORD(millis);
    // Timeout and notification look alike to the caller, which must recheck its own condition.
    SleepConditionVariableCS(&m->notified, &t.lock, timeout);
    acquire(t, m, me, saved);
    LeaveCriticalSection(&t.lock);
    return true;
}

bool MonitorNotify(Env* env, Handle* h, bool all) {
    MonitorTable& t = table();
    EnterCriticalSection(&t.lock);
    Monitor* m = monitorOf(h);
    bool owned = m->owner == GetCurrentThreadId();
    if (owned) {
        if (all)
            WakeAllConditionVariable(&m->notified);
        else
            WakeConditionVariable(&m->notified);
    }
    LeaveCriticalSection(&t.lock);
    if (!owned)
        SignalException(env, "java/lang/IllegalMonitorStateException", "current thread not owner");
    return owned;
}

void vmMonitorEnter(Handle* h) {
    MonitorEnter(h);
}
void vmMonitorExit(Handle* h) {
    MonitorExit(CurrentEnv(), h);
}

// The caller provides the memory, at least SysMonitorSize bytes, and must initialise it before
// entering.
void SysMonitorInit(void* mem, const char*) {
    InitializeCriticalSection(static_cast<CRITICAL_SECTION*>(mem));
}
int SysMonitorSize() {
    return sizeof(CRITICAL_SECTION);
}
void SysMonitorEnter(void* mem) {
    EnterCriticalSection(static_cast<CRITICAL_SECTION*>(mem));
}
void SysMonitorExit(void* mem) {
    LeaveCriticalSection(static_cast<CRITICAL_SECTION*>(mem));
}

}  // namespace vm
