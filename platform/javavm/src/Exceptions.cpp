// Pending exceptions: making exception objects, fallbacks, stack traces.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "Vm.h"

namespace vm {
VmFrame* CallerFrame(VmFrame* frame, VmFrame* view);
uint8_t* CompiledFramePc(VmFrame* frame);

namespace {
constexpr uint32_t compiledMark = 0xFFFFFFFE;  // stack-trace pc of a frame running machine code
// Both fallbacks are null until MakeFallbackExceptions has run; a signal that needs one before
// then ends the process.
Handle* fallbackNoClass;
Handle* fallbackNoMemory;
__thread int signalDepth;

Field* throwableField(const char* name, const char* sig) {
    return FindField(gThrowableClass, name, sig);
}

void writeErr(const std::string& s) {
    DWORD written;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), s.data(), s.size(), &written, nullptr);
}

int lineOf(Method* m, uint32_t pc) {
    int line = -1;
    for (uint32_t i = 0; i < m->lineCount; ++i)
        if (m->lineTable[i].pc <= pc) line = m->lineTable[i].line;
    return line;
}
}  // namespace

Handle* FallbackException(int reason) {
    return reason == 2 ? fallbackNoMemory : fallbackNoClass;
}

// Made once the core classes are loaded, so that a failure to make an exception has an answer.
void MakeFallbackExceptions(Env* env) {
    if (ClassH* c = FindClass(env, "java/lang/NoClassDefFoundError"))
        fallbackNoClass = NewObject(env, c);
    if (ClassH* c = FindClass(env, "java/lang/OutOfMemoryError"))
        fallbackNoMemory = NewObject(env, c);
}

Handle* TakeException(Env* env) {
    // Only kind 1 has an object to return; another kind is cleared as well but gives null.
    Handle* e = env->exceptionKind == 1 ? env->exception : nullptr;
    env->exceptionKind = 0;
    env->exception = nullptr;
    return e;
}

void ThrowObject(Env* env, Handle* exception) {
    env->exception = exception;
    env->exceptionKind = 1;
}

void SignalException(Env* env, const char* className, const char* message) {
    Handle* e = nullptr;
    // Finding the class or making the object or its text can fail and signal again, which comes
    // back here. Three levels try the real class; the fourth takes a ready-made object, so the
    // recursion ends.
    if (++signalDepth < 4) {
        env->exceptionKind = 0;
        ClassH* cls = FindClass(env, className);
        // Drops what FindClass may have left pending; a missing class is answered with a fallback
        // instead.
        env->exceptionKind = 0;
        if (!cls)
            e = FallbackException(1);
        else if (!(e = NewObject(env, cls)))
            e = FallbackException(2);
        else {
            env->exceptionKind = 0;
            if (message) {
                Handle* text = NewStringUtf8(env, message, std::strlen(message));
                Field* f = throwableField("detailMessage", "Ljava/lang/String;");
                if (text && f) slot(e, f->value) = reinterpret_cast<uint32_t>(text);
            }
            FillInStackTrace(env, e);
        }
    } else {
        e = FallbackException(1);
    }
    --signalDepth;
    if (!e) {
        std::fprintf(stderr, "fatal: cannot make %s\n", className);
        ExitProcess(3);
    }
    ThrowObject(env, e);
}

void FillInStackTrace(Env* env, Handle* throwable) {
    Field* f = throwableField("backtrace", "Ljava/lang/Object;");
    if (!f) return;
    // Two words go in per frame, the method and its bytecode offset; PrintStackTrace reads the
    // same pairs.
    std::vector<uint32_t> words;
    bool skipping = true;
    // CallerFrame is given a view to use, and fr may point into the last one, so the two take
    // turns and the frame being read is not overwritten.
    VmFrame views[2];
    int which = 0;
    for (VmFrame* fr = env->currentFrame; fr; fr = CallerFrame(fr, &views[which ^= 1])) {
        Method* m = fr->method;
        if (!m) continue;
        // Leaves out the frames that only build the throwable. The first other frame ends this, so
        // a Throwable constructor further down the stack is kept.
        if (skipping &&
            (!std::strcmp(m->name, "fillInStackTrace") ||
             (!std::strcmp(m->name, "<init>") && IsAssignable(m->clazz, gThrowableClass))))
            continue;
        skipping = false;
        uint32_t pc = 0xFFFFFFFF;
        if (m->access & VM_ACC_COMPILED)
            pc = CompiledFramePc(fr) ? compiledMark : 0xFFFFFFFF;
        else if (!(m->access & VM_ACC_NATIVE) && m->code && fr->lastPc)
            pc = fr->lastPc - static_cast<uint8_t*>(m->code);
        words.push_back(reinterpret_cast<uint32_t>(m));
        words.push_back(pc);
    }
    // Making the array can disturb the pending exception, so it is saved and put back. If no array
    // is made, the throwable keeps the backtrace it had.
    uint8_t kind = env->exceptionKind;
    Handle* pending = env->exception;
    Handle* trace = NewArray(env, VM_T_INT, words.size());
    env->exceptionKind = kind;
    env->exception = pending;
    if (!trace) return;
    if (!words.empty()) std::memcpy(trace->data, words.data(), words.size() * 4);
    slot(throwable, f->value) = reinterpret_cast<uint32_t>(trace);
}

void PrintStackTrace(Env*, Handle* throwable) {
    Field* f = throwableField("backtrace", "Ljava/lang/Object;");
    Handle* trace = f ? reinterpret_cast<Handle*>(slot(throwable, f->value)) : nullptr;
    if (!trace) return;
    uint32_t* w = elements<uint32_t>(trace);
    // Only the frame lines are printed here, not the exception's name or message, and they are
    // gathered to go out in one write.
    std::string out;
    for (uint32_t i = 0; i + 1 < arrayLength(trace); i += 2) {
        Method* m = reinterpret_cast<Method*>(w[i]);
        VmClassRecord* r = rec(m->clazz);
        out += "\tat " + ExternalName(r->name) + "." + m->name + "(";
        // Both special offsets, 0xFFFFFFFE for compiled code and 0xFFFFFFFF for an unknown place,
        // are at or above compiledMark and must not be looked up as lines.
        int line = w[i + 1] >= compiledMark ? -1 : lineOf(m, w[i + 1]);
        if (m->access & VM_ACC_NATIVE)
            out += "Native Method";
        else if (w[i + 1] == compiledMark)
            out += "Compiled Code";
        else if (r->sourceFile && line >= 0)
            out += std::string(r->sourceFile) + ":" + std::to_string(line);
        else
            out += r->sourceFile ? r->sourceFile : "Unknown Source";
        out += ")\n";
    }
    writeErr(out);
}

}  // namespace vm
