// Java threads on Win32 threads: per-thread environments, starting, ending and waiting for them.
#include <windows.h>

#include <cstring>

#include "Vm.h"

namespace vm {

// Runs Java threads on Win32 threads. StartJavaThread marks the thread object alive, counts it if
// it is no daemon and creates the native thread, whose main function attaches an environment,
// calls run and reports an uncaught exception. Ending reverses this: waiters on the object are
// notified, the environment is detached and the count drops. The thread list and the count share
// one lock, and WaitForNonDaemonThreads sleeps until the count is zero. Each thread's environment
// and stack limit live in thread-local slots.
VmStackChunk* NewThreadStack();

namespace {
DWORD envSlot = TlsAlloc();
DWORD stackLimitSlot = TlsAlloc();
constexpr uint32_t stackMargin = 256 * 1024;  // C stack kept free below the last Java frame

CRITICAL_SECTION threadLock;
CONDITION_VARIABLE threadsChanged = CONDITION_VARIABLE_INIT;
int liveNonDaemon;
struct ThreadInit {
    ThreadInit() { InitializeCriticalSection(&threadLock); }
} threadInit;

Field* threadField(const char* name, const char* sig) {
    return FindField(gThreadClass, name, sig);
}

uint32_t& alive(Handle* thread) {
    return slot(thread, threadField("alive", "I")->value);
}

bool isDaemon(Handle* thread) {
    return slot(thread, threadField("daemon", "Z")->value) != 0;
}

// Estimates the lowest usable stack address from the current position, so it should be called near
// the base of the stack. A 32 MB reserve puts the limit 32 MB less 256 KB below here. Reserves of
// up to 320 KB give limit 0, which turns the check in CStackLow off.
void setStackLimit(uint32_t reserve) {
    char probe;
    uintptr_t here = reinterpret_cast<uintptr_t>(&probe);
    uintptr_t limit = reserve > stackMargin + 65536 ? here - reserve + stackMargin : 0;
    TlsSetValue(stackLimitSlot, reinterpret_cast<void*>(limit));
}

}  // namespace

void SetJavaControlWord() {
    uint16_t word = 0x127F;
    asm volatile("fldcw %0" : : "m"(word));
}

namespace {

DWORD WINAPI threadMain(void* arg) {
    auto* thread = static_cast<Handle*>(arg);
    SetJavaControlWord();
    setStackLimit(gOptions.nativeStackBytes);
    Env* env = AttachThread(thread);
    DebugThreadStarted(env);
    Method* run = FindMethod(ClassOf(thread), "run", "()V");
    uint32_t self = reinterpret_cast<uint32_t>(thread);
    // A false result means run ended with an exception. TakeException fetches and clears it first,
    // since Java code is called again below to print the trace.
    if (run && !CallMethod(env, VirtualTarget(thread, run), &self, nullptr)) {
        Handle* e = TakeException(env);
        Field* nameField = threadField("name", "[C");
        Handle* name = reinterpret_cast<Handle*>(slot(thread, nameField->value));
        std::string text = "Exception in thread \"";
        if (name) {
            Handle* s = NewStringChars(env, elements<uint16_t>(name), arrayLength(name));
            text += s ? StringToUtf8(s) : "";
        }
        text += "\" ";
        WriteStdStream(2, text.data(), text.size());
        Method* print = e ? FindMethod(ClassOf(e), "printStackTrace", "()V") : nullptr;
        uint32_t ew = reinterpret_cast<uint32_t>(e);
        if (print) CallMethod(env, VirtualTarget(e, print), &ew, nullptr);
        // Discards whatever printing the trace may itself have thrown, so the thread ends with
        // nothing pending.
        TakeException(env);
    }
    bool daemon = isDaemon(thread);
    // The alive flag is cleared and all waiters are woken under the thread object's monitor. A
    // thread that tests alive and waits under the same monitor, as Thread.join does, can't miss
    // the wake-up.
    MonitorEnter(thread);
    alive(thread) = 0;
    MonitorNotify(env, thread, true);
    MonitorExit(env, thread);
    DetachThread(env);
    // The count drops last, after the thread has left the list, because the thread in
    // WaitForNonDaemonThreads may go on as soon as it reaches zero.
    if (!daemon) {
        EnterCriticalSection(&threadLock);
        --liveNonDaemon;
        WakeAllConditionVariable(&threadsChanged);
        LeaveCriticalSection(&threadLock);
    }
    return 0;
}

VmThreadRecord* threadList;
}  // namespace

VmThreadRecord* gThreadList() {
    return threadList;
}

// Null on a thread that isn't attached or has been detached.
Env* CurrentEnv() {
    return static_cast<Env*>(TlsGetValue(envSlot));
}

// The address of a local stands for the current stack depth. A thread whose limit was never set
// reads 0 and is never reported low.
bool CStackLow() {
    char probe;
    auto limit = reinterpret_cast<uintptr_t>(TlsGetValue(stackLimitSlot));
    return reinterpret_cast<uintptr_t>(&probe) < limit;
}

void SetCurrentStackReserve(uint32_t reserve) {
    setStackLimit(reserve);
}

// The base frame gives the thread a current frame before any Java method runs. A null threadObject
// is allowed, in which case SetThreadObject must supply the object later.
Env* AttachThread(Handle* threadObject) {
    auto* env = static_cast<Env*>(vmCalloc(1, sizeof(Env)));
    env->firstChunk = NewThreadStack();
    auto* base = reinterpret_cast<VmFrame*>(env->firstChunk->data);
    base->operandTop = base->operands;
    base->chunk = env->firstChunk;
    env->currentFrame = base;
    env->thread = threadObject;
    env->jni.functions = gJniFunctionTable;
    env->jni.owner = env;
    env->threadId = GetCurrentThreadId();
    auto* r = static_cast<VmThreadRecord*>(vmCalloc(1, sizeof(VmThreadRecord)));
    r->threadObject = threadObject ? threadObject->data : nullptr;
    r->env = env;
    r->threadId = env->threadId;
    env->record = r;
    EnterCriticalSection(&threadLock);
    r->next = threadList;
    threadList = r;
    LeaveCriticalSection(&threadLock);
    TlsSetValue(envSlot, env);
    // Also mirrors the frame into the thread object, which needs an object to write to.
    if (threadObject) SetCurrentFrame(env, base);
    return env;
}

void SetThreadObject(Env* env, Handle* threadObject) {
    env->thread = threadObject;
    env->record->threadObject = threadObject->data;
    // Sets the same frame again so that the new thread object receives its copy of the frame
    // address.
    SetCurrentFrame(env, env->currentFrame);
}

void DetachThread(Env* env) {
    EnterCriticalSection(&threadLock);
    // Walking the links and not the records lets the head of the list be removed like any other
    // entry.
    for (VmThreadRecord** p = &threadList; *p; p = &(*p)->next)
        if (*p == env->record) {
            *p = env->record->next;
            break;
        }
    LeaveCriticalSection(&threadLock);
    TlsSetValue(envSlot, nullptr);
}

bool StartJavaThread(Env* env, Handle* thread) {
    bool daemon = isDaemon(thread);
    alive(thread) = 1;  // alive from now on, even before the new thread runs
    // Counted before the thread exists. Otherwise a short-lived thread could lower the count
    // first, or WaitForNonDaemonThreads could see zero and return too early.
    if (!daemon) {
        EnterCriticalSection(&threadLock);
        ++liveNonDaemon;
        LeaveCriticalSection(&threadLock);
    }
    // The flag makes the size a reservation and not committed memory. It is the same figure
    // threadMain passes to setStackLimit, and the two must stay equal for the limit to be right.
    HANDLE h = CreateThread(nullptr, gOptions.nativeStackBytes, threadMain, thread,
                            STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (!h) {
        alive(thread) = 0;
        if (!daemon) {
            EnterCriticalSection(&threadLock);
            --liveNonDaemon;
            LeaveCriticalSection(&threadLock);
        }
        SignalException(env, "java/lang/OutOfMemoryError", "cannot create thread");
        return false;
    }
    // Closing the handle doesn't end the thread, and its end is tracked through the alive flag and
    // the count.
    CloseHandle(h);
    return true;
}

// The sleep releases threadLock while waiting and the count is tested again after each wake-up, as
// one ending thread need not be the last. Daemon threads are never counted and so don't delay the
// return.
void WaitForNonDaemonThreads() {
    EnterCriticalSection(&threadLock);
    while (liveNonDaemon > 0) SleepConditionVariableCS(&threadsChanged, &threadLock, INFINITE);
    LeaveCriticalSection(&threadLock);
}

}  // namespace vm
