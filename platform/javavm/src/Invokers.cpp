// Invokers and frames: interpreted, synchronized, native (stub and JNI) and abstract methods;
// calls from C code and from compiled code into the interpreter; Java stack chunks.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <cstring>

#include "Vm.h"

namespace vm {

// Runs Java methods of each kind by putting a frame on the calling thread's Java stack and leaving
// the result where the arguments were. An invoker finds the argument words at the caller's
// operandTop, and PushFrame makes them the callee's first locals, in place or copied to another
// chunk. CallMethod and InvokeInterpreted copy arguments there, call m->invoker and put operandTop
// back. VirtualTarget and InterfaceTarget pick the method record for a receiver. Failures show as
// a pending exception and a zero or null answer.
uint32_t gJavaStackLimit = 1u << 20;

namespace {
constexpr uint32_t chunkWords = 16384;
constexpr uint32_t nativeFrameStack = 260;  // room for a native method's calls back into Java

// totalSize sums the bytes of this chunk and those before it, without headers: 65536 for a first
// chunk of 16384 words, 131072 for the second.
VmStackChunk* makeChunk(VmStackChunk* previous, uint32_t words) {
    auto* c = static_cast<VmStackChunk*>(vmCalloc(words + VM_STACK_CHUNK_HEADER_WORDS, 4));
    if (!c) return nullptr;
    c->previous = previous;
    c->end = c->data + words;
    c->totalSize = (previous ? previous->totalSize : 0) + words * 4;
    if (previous) previous->next = c;
    return c;
}

Handle* monitorObject(Method* m, uint32_t* args) {
    return (m->access & VM_ACC_STATIC) ? m->clazz : reinterpret_cast<Handle*>(args[0]);
}

// Runs a native frame around fn: args are the caller's argument words, copied to the frame's
// locals when the frame moved to a new chunk; the result replaces them at the caller's top.
template <class Call>
int runNative(Method* m, Env* env, Call call) {
    VmFrame* caller = env->currentFrame;
    uint32_t* args = caller->operandTop;
    VmFrame* f = PushFrame(env, m, args);
    if (!f) return 0;
    // Gathered here first, because args overlaps the locals when the frame was built in place.
    uint32_t result[2] = {0, 0};
    int words = call(f->locals, result);
    SetCurrentFrame(env, caller);
    if (Pending(env)) {
        caller->operandTop = args;
        return 0;
    }
    args[0] = result[0];
    args[1] = result[1];
    caller->operandTop = args + words;
    return 1;
}

// The stub writes its result over the locals and returns the address just past it, so a long comes
// back as locals + 2. A count outside 0 to 2 is taken as no result.
int callStub(Method* m, Env* env) {
    return runNative(m, env, [&](uint32_t* locals, uint32_t* result) {
        using Stub = uint32_t* (*)(uint32_t*, Env*);
        uint32_t* end = reinterpret_cast<Stub>(m->code)(locals, env);
        int words = Pending(env) ? 0 : int(end - locals);
        if (words < 0 || words > 2) words = 0;
        for (int i = 0; i < words; ++i) result[i] = locals[i];
        return words;
    });
}

// Builds a C argument list: the VmJniEnv, a reference to the class or receiver, then the
// arguments, with objects as local references. A static method with (I[Ljava/lang/String;J)V gets
// six words: environment, class, int, array reference and two for the long.
int callJni(Method* m, Env* env) {
    return runNative(m, env, [&](uint32_t* locals, uint32_t* result) {
        VmJniEnv* jni = &env->jni;
        uint32_t savedStart = jni->frameStart, savedTop = jni->top;
        jni->frameStart = jni->top;
        std::vector<uint32_t> words;
        words.push_back(reinterpret_cast<uint32_t>(jni));
        const char* p = m->signature + 1;
        uint32_t* a = locals;
        if (m->access & VM_ACC_STATIC)
            words.push_back(JniNewLocalRef(jni, m->clazz, 0));
        else
            words.push_back(JniNewLocalRef(jni, reinterpret_cast<Handle*>(*a++), 0));
        while (*p != ')') {
            if (*p == 'L' || *p == '[') {
                words.push_back(JniNewLocalRef(jni, reinterpret_cast<Handle*>(*a++), 0));
                while (*p == '[') ++p;
                if (*p == 'L') p = std::strchr(p, ';');
                ++p;
            } else {
                words.push_back(*a++);
                if (*p == 'J' || *p == 'D') words.push_back(*a++);
                ++p;
            }
        }
        char ret = p[1];
        int floatKind = ret == 'F' ? 1 : ret == 'D' ? 2 : 0;
        uint64_t r = VmCallWords(m->code, words.data(), int(words.size()), floatKind);
        uint32_t lo = uint32_t(r), hi = uint32_t(r >> 32);
        // A native function may leave stray bits above a small result, so the word is rebuilt by
        // type: a byte 0xFF becomes 0xFFFFFFFF, a char 0xFFFF stays 0x0000FFFF.
        switch (ret) {
            case 'L':
            case '[':
                // The reference must be resolved before the table is cut back and perhaps freed
                // below.
                lo = reinterpret_cast<uint32_t>(JniDeref(jni, lo));
                break;
            case 'Z':
                lo &= 0xFF;
                break;
            case 'B':
                lo = uint32_t(int32_t(int8_t(lo)));
                break;
            case 'C':
                lo &= 0xFFFF;
                break;
            case 'S':
                lo = uint32_t(int32_t(int16_t(lo)));
                break;
            default:
                break;
        }
        // Cutting top back drops the local references made during the call, the argument
        // references included.
        jni->frameStart = savedStart;
        jni->top = savedTop;
        if (jni->top == 0) {
            std::free(jni->localRefs);
            jni->localRefs = nullptr;
            jni->capacity = 0;
        }
        result[0] = lo;
        result[1] = hi;
        return ReturnWords(m->signature);
    });
}

// The object is read before the body runs, since the result may overwrite the argument words. A
// pending exception is set aside during MonitorExit and thrown again afterwards, so the monitor is
// released on that path too.
int synchronizedCall(Method* m, Env* env, int (*body)(Method*, Env*)) {
    Handle* o = monitorObject(m, env->currentFrame->operandTop);
    MonitorEnter(o);
    int ok = body(m, env);
    Handle* pending = TakeException(env);
    bool exited = MonitorExit(env, o);
    if (pending) ThrowObject(env, pending);
    return ok && exited;
}

int interpret(Method* m, Env* env) {
    VmFrame* f = PushFrame(env, m, env->currentFrame->operandTop);
    return f && Interpret(env, f);
}
}  // namespace

VmStackChunk* GrowJavaStack(Env*, VmStackChunk* chunk) {
    return makeChunk(chunk, chunkWords);
}

VmStackChunk* NewThreadStack() {
    return makeChunk(nullptr, chunkWords);
}

// While the frame fits in the chunk, the arguments on the caller's operand stack become the first
// locals without a copy. A native method has no other locals: with two argument words, need is 2 +
// 260 + 10 plus the header. On failure the caller's frame stays current.
VmFrame* PushFrame(Env* env, Method* m, uint32_t* args) {
    VmFrame* caller = env->currentFrame;
    VmStackChunk* chunk = caller->chunk;
    uint32_t locals = (m->access & VM_ACC_NATIVE) ? m->argWords : m->localWords;
    uint32_t stack = (m->access & VM_ACC_NATIVE) ? nativeFrameStack : m->maxStack;
    uint32_t need = locals + VM_FRAME_HEADER_WORDS + stack + 10;
    uint32_t* vars = args;
    if (CStackLow()) {
        SignalException(env, "java/lang/StackOverflowError", nullptr);
        return nullptr;
    }
    if (vars + need > chunk->end) {
        // A chunk stays linked after its frames are popped, so a call that crosses the boundary
        // again can reuse it.
        VmStackChunk* next = chunk->next;
        if (next && next->data + need > next->end) {
            // Too small for this frame: replace the spare chunk by a larger one.
            next = nullptr;
        }
        if (!next) {
            // With the initial limit of 1048576 and chunks of 65536 bytes, a sixteenth chunk is
            // still made (983040 + 8000 fits) but a seventeenth is refused.
            if (gJavaStackLimit < chunk->totalSize + 8000) {
                SignalException(env, "java/lang/StackOverflowError", nullptr);
                return nullptr;
            }
            next = makeChunk(chunk, std::max(chunkWords, need));
            if (!next) {
                SignalException(env, "java/lang/OutOfMemoryError", nullptr);
                return nullptr;
            }
        }
        // Just the argument words move; the other locals keep whatever the chunk held.
        std::memcpy(next->data, args, m->argWords * 4);
        vars = next->data;
        chunk = next;
    }
    auto* f = reinterpret_cast<VmFrame*>(vars + locals);
    f->constantPool = rec(m->clazz)->constantPool;
    f->returnPc = nullptr;
    f->operandTop = f->operands;
    f->locals = vars;
    f->previous = caller;
    f->chunk = chunk;
    f->lastPc = static_cast<uint8_t*>(m->code);
    f->method = m;
    f->monitor = nullptr;
    SetCurrentFrame(env, f);
    return f;
}

void PopFrame(Env* env) {
    SetCurrentFrame(env, env->currentFrame->previous);
}

int InterpretedInvoker(Handle*, Method* m, int, Env* env) {
    CountInterpretedCall(m);
    return interpret(m, env);
}
int InterpretedSyncInvoker(Handle*, Method* m, int, Env* env) {
    CountInterpretedCall(m);
    return synchronizedCall(m, env, interpret);
}
int StubNativeInvoker(Handle*, Method* m, int, Env* env) {
    return callStub(m, env);
}
int StubNativeSyncInvoker(Handle*, Method* m, int, Env* env) {
    return synchronizedCall(m, env, callStub);
}
int JniInvoker(Handle*, Method* m, int, Env* env) {
    return callJni(m, env);
}
int JniSyncInvoker(Handle*, Method* m, int, Env* env) {
    return synchronizedCall(m, env, callJni);
}

int AbstractInvoker(Handle*, Method* m, int, Env* env) {
    SignalException(env, "java/lang/AbstractMethodError", m->name);
    return 0;
}

// Links a native method on its first call. The class monitor lets one thread link while others
// wait, and the test inside it keeps those from linking again. Success replaces m->invoker, so
// later calls skip this step; after a failure code is still null and the next call tries again.
int LazyNativeInvoker(Handle* obj, Method* m, int words, Env* env) {
    MonitorEnter(m->clazz);
    if (!m->code) {
        bool sync = m->access & VM_ACC_SYNCHRONIZED;
        if (LinkStubNative(m))
            m->invoker = sync ? StubNativeSyncInvoker : StubNativeInvoker;
        else if (LinkJniNative(m))
            m->invoker = sync ? JniSyncInvoker : JniInvoker;
    }
    MonitorExit(env, m->clazz);
    if (!m->code) {
        SignalException(env, "java/lang/UnsatisfiedLinkError", m->name);
        return 0;
    }
    return m->invoker(obj, m, words, env);
}

// args holds m->argWords words, the receiver first for an instance method. The invoker leaves the
// result where the arguments were put, so it is read from top before operandTop is restored.
// result may be null.
bool CallMethod(Env* env, Method* m, const uint32_t* args, uint32_t* result) {
    VmFrame* f = env->currentFrame;
    uint32_t* top = f->operandTop;
    if (m->argWords) std::memcpy(top, args, m->argWords * 4);
    Handle* obj = (m->access & VM_ACC_STATIC) ? nullptr : reinterpret_cast<Handle*>(args[0]);
    int ok = m->invoker(obj, m, m->argWords, env);
    if (ok && result) {
        int n = ReturnWords(m->signature);
        for (int i = 0; i < n; ++i) result[i] = top[i];
    }
    f->operandTop = top;
    return ok && !Pending(env);
}

// args leaves out the receiver, which comes in obj. For the long 0x0000000500000007 top[0] is 7
// and top[1] is 5, so 5 is returned and 7 goes to secondWord. Shorter results leave secondWord
// alone.
uint32_t InvokeInterpreted(Env* env, Handle* obj, int, int, Method* m, int isStatic, uint32_t* args,
                           uint32_t* secondWord, int) {
    VmFrame* f = env->currentFrame;
    uint32_t* top = f->operandTop;
    uint32_t* p = top;
    if (!isStatic) *p++ = reinterpret_cast<uint32_t>(obj);
    uint32_t rest = m->argWords - (isStatic ? 0 : 1);
    if (rest) std::memcpy(p, args, rest * 4);
    int ok = m->invoker(obj, m, m->argWords, env);
    uint32_t answer = 0;
    if (ok) {
        int n = ReturnWords(m->signature);
        if (n == 2) {
            answer = top[1];
            *secondWord = top[0];
        } else if (n == 1) {
            answer = top[0];
        }
    }
    f->operandTop = top;
    return answer;
}

// Static and private methods and constructors cannot be overridden, so they are answered
// unchanged. The first word of a method table is not a method: index 4 is read from table[5].
// Arrays use the table of Object.
Method* VirtualTarget(Handle* receiver, Method* m) {
    if ((m->access & (VM_ACC_STATIC | VM_ACC_PRIVATE)) || m->name[0] == '<') return m;
    if (rec(m->clazz)->access & VM_ACC_INTERFACE) return InterfaceTarget(CurrentEnv(), receiver, m);
    uint32_t* table = isArray(receiver) ? rec(gObjectClass)->methodTable
                                        : reinterpret_cast<uint32_t*>(receiver->methodTable);
    return reinterpret_cast<Method*>(table[1 + m->methodTableIndex]);
}

// An entry maps the interface's method indexes to the class's: if methodTableIndexes[2] is 7, the
// target is methodTable[8]. This function and VirtualTarget call each other on opposite values of
// the same interface flag, so they cannot loop. Null comes with an exception pending.
Method* InterfaceTarget(Env* env, Handle* receiver, Method* m) {
    if (!(rec(m->clazz)->access & VM_ACC_INTERFACE)) return VirtualTarget(receiver, m);
    if (m->access & VM_ACC_STATIC) return m;
    ClassH* cls = isArray(receiver) ? gObjectClass : ClassOf(receiver);
    VmClassRecord* r = rec(cls);
    VmInterfaceTable* t = r->interfaceTable;
    for (uint32_t i = t ? t->count : 0; i-- > 0;) {
        if (t->entries[i].iface == m->clazz) {
            uint32_t index = t->entries[i].methodTableIndexes[m->methodTableIndex];
            return reinterpret_cast<Method*>(r->methodTable[1 + index]);
        }
    }
    std::string msg = "class " + ExternalName(r->name) + " does not implement interface " +
                      ExternalName(rec(m->clazz)->name);
    SignalException(env, "java/lang/IncompatibleClassChangeError", msg.c_str());
    return nullptr;
}

namespace {

struct InterpretedCounts {
    CRITICAL_SECTION lock;
    std::map<Method*, uint32_t> calls;
    std::string path;
    bool on = false;
    // GetEnvironmentVariableA answers 0 for an unset variable and at least the buffer size for a
    // value that does not fit; both leave counting off.
    InterpretedCounts() {
        InitializeCriticalSection(&lock);
        char buffer[MAX_PATH];
        DWORD n = GetEnvironmentVariableA("JAVAVM_INTERPRETED_LIST", buffer, sizeof buffer);
        if (n > 0 && n < sizeof buffer) {
            path.assign(buffer, n);
            on = true;
        }
    }
};

InterpretedCounts& Counts() {
    static InterpretedCounts counts;
    return counts;
}

}  // namespace

void CountInterpretedCall(Method* m) {
    InterpretedCounts& c = Counts();
    if (!c.on) return;
    EnterCriticalSection(&c.lock);
    ++c.calls[m];
    LeaveCriticalSection(&c.lock);
}

void WriteInterpretedCounts() {
    InterpretedCounts& c = Counts();
    if (!c.on) return;
    FILE* f = std::fopen(c.path.c_str(), "w");
    if (!f) return;
    EnterCriticalSection(&c.lock);
    // Gives lines such as Foo.bar(I)V 12, ordered by the addresses of the method records and not
    // by name. Methods interpreted once and class initialisers are left out.
    for (const auto& [m, n] : c.calls) {
        if (n < 2 || std::strcmp(m->name, "<clinit>") == 0) continue;
        std::fprintf(f, "%s.%s%s %u\n", static_cast<VmClassRecord*>(m->clazz->data)->name,
                     m->name, m->signature, n);
    }
    LeaveCriticalSection(&c.lock);
    std::fclose(f);
}

}  // namespace vm
