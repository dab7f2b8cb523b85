// Debug support: the events the VM sends through JVM_DEBUG_EVENT (ready, threads, classes,
// breakpoints, steps, exceptions, output) and the thread words a debugger reads.
#include <windows.h>

#include <vector>

#include "Vm.h"

namespace vm {

// Only read in this code: readyWords gives out its address, so that it can be changed from
// outside. volatile makes each test read memory again.
volatile uint32_t gStepEnable;
uint32_t gEetopOffset;
uint32_t gStepControlOffset;

VmThreadRecord* gThreadList();

namespace {

bool coreIsReady;

class Win32DebugHost : public VmDebugHost {
  public:
    Win32DebugHost() { InitializeCriticalSection(&cs_); }
    void lock() override { EnterCriticalSection(&cs_); }
    void unlock() override { LeaveCriticalSection(&cs_); }
    void callHook() override {
        auto hook = reinterpret_cast<void (*)()>(const_cast<uint8_t*>(JVM_DEBUG_EVENT.hook));
        hook();
    }
    bool coreReady() override { return coreIsReady; }
    // The words carry the address of the vector's data, so the list must live until readyDone
    // deletes it; pending_ has room for one list, so each call needs its readyDone before the
    // next. The table is copied under its lock, because loading a class could change it meanwhile.
    VmReadyWords readyWords() override {
        auto* handles = new std::vector<ClassH*>;
        LockClassTable();
        for (uint32_t i = 0; i < gClassCount; ++i)
            if (rec(gClassTable[i])->name[0] != '[') handles->push_back(gClassTable[i]);
        UnlockClassTable();
        VmReadyWords w;
        w.stepEnable = reinterpret_cast<uint32_t>(&gStepEnable);
        w.classHandles = reinterpret_cast<uint32_t>(handles->data());
        w.classCount = handles->size();
        w.firstThread = reinterpret_cast<uint32_t>(gThreadList());
        pending_ = handles;
        return w;
    }
    void readyDone(const VmReadyWords&) override {
        delete pending_;
        pending_ = nullptr;
    }

  private:
    CRITICAL_SECTION cs_;
    std::vector<ClassH*>* pending_ = nullptr;
};

// Must stand before channel: globals of one file are constructed in order, and the channel is
// given the host, whose critical section has to be ready by then.
Win32DebugHost host;
VmDebugChannel channel(JVM_DEBUG_EVENT, host);

// Per-thread debug words in the environment's spare words.
uint32_t& endedMethod(Env* env) {
    return env->reserved38[0];
}
uint32_t& reportedException(Env* env) {
    return env->reserved38[1];
}

// The bytecode address of the handler that will catch e, searching from frame (running at pc)
// through its callers; null when none will.
uint8_t* catchingHandler(Env* env, VmFrame* frame, uint8_t* pc, Handle* e) {
    for (VmFrame* f = frame; f; f = f->previous) {
        Method* m = f->method;
        if (!m || (m->access & VM_ACC_NATIVE) || !m->code) continue;
        auto* code = static_cast<uint8_t*>(m->code);
        // The throwing frame is searched at pc, its callers at the place they last recorded.
        uint32_t off = uint32_t((f == frame ? pc : f->lastPc) - code);
        ClassH* cls = m->clazz;
        uint32_t* pool = f->constantPool;
        auto* tags = reinterpret_cast<uint8_t*>(pool[0]);
        for (uint32_t i = 0; i < m->catchCount; ++i) {
            const VmCatchEntry& c = m->catchTable[i];
            // The range is half open: startPc 4 and endPc 10 cover offsets 4 to 9. Table order
            // matters, as the first entry that fits wins.
            if (off < c.startPc || off >= c.endPc) continue;
            // A catch type of 0 takes any exception. A class that cannot be resolved counts as no
            // match, and its error is cleared so that the search goes on without it.
            if (c.catchType) {
                if (!(tags[c.catchType] & VM_CONSTANT_RESOLVED) &&
                    !ResolveConstant(cls, c.catchType, env, 1u << VM_CONSTANT_CLASS)) {
                    TakeException(env);
                    continue;
                }
                if (!IsInstanceOf(e, reinterpret_cast<ClassH*>(pool[c.catchType]))) continue;
            }
            return code + c.handlerPc;
        }
    }
    return nullptr;
}

}  // namespace

void InitThreadWordOffsets() {
    gEetopOffset = FindField(gThreadClass, "eetop", "I")->value;
    gStepControlOffset = FindField(gThreadClass, "single_step", "Z")->value;
}

void DebugReady() {
    // Set before ready(), so that coreReady() already answers true if the channel asks during the
    // call.
    coreIsReady = true;
    channel.ready();
}

void DebugThreadStarted(Env* env) {
    channel.post(VM_DBG_THREAD_START, 1, reinterpret_cast<uint32_t>(env->record), 0, 0);
}

void DebugClassLoaded(ClassH* cls) {
    VmClassRecord* r = rec(cls);
    if (r->name[0] == '[') return;  // array classes are made, never read from a class file
    channel.post(VM_DBG_CLASS_LOAD, 1, reinterpret_cast<uint32_t>(r), 0, 0);
}

int DebugBreakpointOpcode(VmFrame*, uint8_t* pc) {
    return channel.breakpointOpcode(pc);
}

void DebugStepPlace(Env* env, VmFrame* frame, uint8_t* pc, bool inHandler) {
    // The word is taken and cleared before the early returns; otherwise a method that ended while
    // stepping was off would be reported at a much later step.
    uint32_t ended = endedMethod(env);
    endedMethod(env) = 0;
    if (!gStepEnable || !env->thread) return;
    uint32_t control = slot(env->thread, gStepControlOffset);
    if (!control) return;
    Method* m = frame->method;
    uint32_t off = uint32_t(pc - static_cast<uint8_t*>(m->code));
    VmStepPlace place;
    place.method = reinterpret_cast<uint32_t>(m);
    place.endedMethod = ended;
    // A step may stop at method entry, at a handler, right after a method ended or at the start of
    // a line. A return usually lands in the middle of the caller's line, where only ended marks
    // the place.
    place.point = off == 0 || inHandler || ended != 0 ||
                  StartsLine(reinterpret_cast<const uint32_t*>(m->lineTable), m->lineCount, off);
    if (StepReports(control, place)) channel.post(VM_DBG_STEP, 0, 0, 0, 0);
}

void DebugFrameEnded(Env* env, Method* m) {
    if (DebuggerPresent()) endedMethod(env) = reinterpret_cast<uint32_t>(m);
}

void DebugThrown(Env* env, VmFrame* frame, uint8_t* pc, Handle* e) {
    // An exception is reported where it is thrown, not again in each frame it unwinds.
    if (reportedException(env) == reinterpret_cast<uint32_t>(e)) return;
    reportedException(env) = reinterpret_cast<uint32_t>(e);
    uint8_t* handler = catchingHandler(env, frame, pc, e);
    channel.post(VM_DBG_EXCEPTION, 0, reinterpret_cast<uint32_t>(handler),
                 reinterpret_cast<uint32_t>(e), 0);
}

void DebugCaught(Env* env) {
    reportedException(env) = 0;  // thrown again later (a finally block), it is reported again
}

void WriteStdStream(int stream, const char* text, size_t length) {
    HANDLE out = GetStdHandle(stream == 2 ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    const char* p = text;
    size_t left = length;
    // WriteFile may take only part of the bytes, so the rest is sent again; a failure or a count
    // of 0 ends the loop. The channel still gets the whole text, even when the handle takes none
    // of it.
    while (left > 0) {
        DWORD written = 0;
        if (!WriteFile(out, p, DWORD(left), &written, nullptr) || written == 0) break;
        p += written;
        left -= written;
    }
    channel.output(stream == 2 ? 1 : 0, text, length);
}

}  // namespace vm
