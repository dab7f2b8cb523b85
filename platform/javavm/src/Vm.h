// Internal interface between the parts of the virtual machine (32-bit Windows only).
#pragma once

#include <javavm/VmRecords.h>

#include "VmDebugChannel.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vm {

using Handle = VmObjectHandle;
using ClassH = VmClassHandle;
using Method = VmMethodRecord;
using Field = VmFieldRecord;
using Env = VmThreadEnv;

inline VmClassRecord* rec(ClassH* c) {
    return static_cast<VmClassRecord*>(c->data);
}
inline bool isArray(Handle* h) {
    return (h->methodTable & VM_ARRAY_TYPE_MASK) != 0;
}
inline uint32_t arrayLength(Handle* h) {
    return h->methodTable >> VM_ARRAY_LENGTH_SHIFT;
}
inline uint32_t arrayType(Handle* h) {
    return h->methodTable & VM_ARRAY_TYPE_MASK;
}
template <class T>
inline T* elements(Handle* h) {
    return static_cast<T*>(h->data);
}
inline uint32_t& slot(Handle* h, uint32_t offset) {
    return *reinterpret_cast<uint32_t*>(static_cast<char*>(h->data) + offset);
}

// Options read by java_main.
struct Options {
    uint32_t heapBytes = 64u << 20;
    uint32_t javaStackBytes = 1u << 20;
    uint32_t nativeStackBytes = 32u << 20;
    bool loadJit = false;
    bool verbose = false;
    std::string classPath;  // ';'-separated, after the core library archive
};
extern Options gOptions;

// Well-known classes, set once the core classes are loaded.
extern ClassH* gObjectClass;
extern ClassH* gClassClass;
extern ClassH* gStringClass;
extern ClassH* gCloneableClass;
extern ClassH* gThrowableClass;
extern ClassH* gThreadClass;

// Memory (VmHeap.cpp): executable heap for VM records and code, and the object arena.
void* vmMalloc(size_t size);
void* vmCalloc(size_t count, size_t size);
void* vmRealloc(void* p, size_t size);
void vmFree(void* p);
char* vmStrdup(const std::string& s);
bool InitArena(uint32_t bytes);
void* ArenaAlloc(uint32_t bytes);  // zeroed, 8-aligned; null when exhausted

// Objects (Objects.cpp). Every allocator answers null with OutOfMemoryError pending on failure.
Handle* NewObject(Env* env, ClassH* cls);
Handle* NewArray(Env* env, uint32_t type, int32_t length);
Handle* NewObjectArray(Env* env, ClassH* elementClass, int32_t length);
Handle* NewMultiArray(Env* env, ClassH* arrayClass, int dims, const int32_t* lengths);
Handle* NewStringUtf8(Env* env, const char* text, size_t length);
Handle* NewStringChars(Env* env, const uint16_t* chars, size_t length);
Handle* InternString(Env* env, Handle* s);
std::string StringToUtf8(Handle* s);
ClassH* ClassOf(Handle* h);  // arrays: their array class
bool IsInstanceOf(Handle* h, ClassH* cls);
bool IsAssignable(ClassH* from, ClassH* to);
uint32_t ElementSize(uint32_t type);
uint32_t ArrayTypeOfDescriptor(char c);

// Classes (ClassLinker.cpp, ClassPath.cpp).
bool InitClassPath(const std::string& coreArchive, const std::string& userPath);
bool ReadClassBytes(const std::string& name, std::vector<uint8_t>& out);
ClassH* FindClass(Env* env, const char* name);  // loads and links; null with an exception pending
ClassH* FindLoadedClass(const char* name);
ClassH* ArrayClassOf(Env* env, ClassH* element);                     // the class of element[]
bool InitializeClass(Env* env, ClassH* cls);                         // runs <clinit> once
Method* FindMethod(ClassH* cls, const char* name, const char* sig);  // class and superclasses
Method* FindMethodInInterfaces(ClassH* cls, const char* name, const char* sig);
Field* FindField(ClassH* cls, const char* name, const char* sig);
void LockClassTable();
// Loads the x87 control word of compiled code (0x127F: 53-bit precision, all exceptions masked)
// on the calling thread; every Java thread runs with it.
void SetJavaControlWord();
// With JAVAVM_INTERPRETED_LIST naming a file: counts the calls of each method through the
// interpreter's invokers, and at exit lists there every method other than a class initialiser
// that ran interpreted more than once ("<class>.<name><signature> <count>" per line).
void CountInterpretedCall(Method* m);
void WriteInterpretedCounts();
void UnlockClassTable();
extern ClassH** gClassTable;
extern uint32_t gClassCount;
std::string ExternalName(const char* name);
int ReturnWords(const char* sig);
uint32_t ReturnTypeCode(const char* sig);

// Constant pool (Resolver.cpp).
bool ResolveConstant(ClassH* cls, uint32_t index, Env* env, uint32_t mask);
bool ResolveEntry(ClassH* cls, uint32_t index, Env* env, uint8_t tag, uint32_t raw);
bool ResolveConstantForUse(ClassH* cls, uint32_t index, Env* env, uint32_t mask);
const char* ConstantClassName(uint32_t* pool, uint32_t index);
uint32_t NameTypeId(const char* name, const char* sig);
const char* NameTypeLookup(void* table, uint32_t id, int);
extern void* gNameTypeTable;

// Exceptions (Exceptions.cpp).
void SignalException(Env* env, const char* className, const char* message);
void ThrowObject(Env* env, Handle* exception);
Handle* FallbackException(int reason);
void FillInStackTrace(Env* env, Handle* throwable);
void PrintStackTrace(Env* env, Handle* throwable);
inline bool Pending(Env* env) {
    return env->exceptionKind != 0;
}
Handle* TakeException(Env* env);

// Invocation (Invokers.cpp, Interpreter.cpp).
int InterpretedInvoker(Handle* obj, Method* m, int words, Env* env);
int InterpretedSyncInvoker(Handle* obj, Method* m, int words, Env* env);
int LazyNativeInvoker(Handle* obj, Method* m, int words, Env* env);
int StubNativeInvoker(Handle* obj, Method* m, int words, Env* env);
int StubNativeSyncInvoker(Handle* obj, Method* m, int words, Env* env);
int JniInvoker(Handle* obj, Method* m, int words, Env* env);
int JniSyncInvoker(Handle* obj, Method* m, int words, Env* env);
int AbstractInvoker(Handle* obj, Method* m, int words, Env* env);
uint32_t InvokeInterpreted(Env* env, Handle* obj, int, int, Method* m, int isStatic, uint32_t* args,
                           uint32_t* secondWord, int);
bool Interpret(Env* env, VmFrame* frame);  // runs the frame's method to its return
VmFrame* PushFrame(Env* env, Method* m, uint32_t* args);
void PopFrame(Env* env);
// Calls m with the given argument words (receiver first for instance methods); the result words
// go to result (two words for long and double, low first). Answers false with an exception pending.
bool CallMethod(Env* env, Method* m, const uint32_t* args, uint32_t* result);
Method* VirtualTarget(Handle* receiver, Method* m);  // dispatch through the method table
Method* InterfaceTarget(Env* env, Handle* receiver, Method* m);
VmStackChunk* GrowJavaStack(Env* env, VmStackChunk* chunk);
extern uint32_t gJavaStackLimit;

// Monitors (Monitors.cpp).
void MonitorEnter(Handle* h);
bool MonitorExit(Env* env, Handle* h);  // false: IllegalMonitorStateException pending
bool MonitorWait(Env* env, Handle* h, int64_t millis);
bool MonitorNotify(Env* env, Handle* h, bool all);
void vmMonitorEnter(Handle* h);
void vmMonitorExit(Handle* h);
void SysMonitorInit(void* mem, const char* name);
int SysMonitorSize();
void SysMonitorEnter(void* mem);
void SysMonitorExit(void* mem);

// Threads (Threads.cpp).
Env* CurrentEnv();
Env* AttachThread(Handle* threadObject);
void DetachThread(Env* env);
bool StartJavaThread(Env* env, Handle* thread);
void WaitForNonDaemonThreads();
bool CStackLow();

// Natives (NativeBinding.cpp, Jni.cpp).
int LinkStubNative(Method* m);
int LinkJniNative(Method* m);
bool LoadNativeLibrary(const std::string& name);
void* StubNativeOf(const std::string& symbol);
extern const void* const* const gJniFunctionTable;
uint32_t JniNewLocalRef(VmJniEnv* jni, Handle* h, int);
Handle* JniDeref(VmJniEnv* jni, uint32_t ref);
extern uint32_t* gJniGlobalRefs;
extern "C" uint64_t VmCallWords(void* fn, const uint32_t* words, int count, int floatKind);

// The JIT (LinkVector.cpp).
extern void* gLinkVector[VM_LINK_VECTOR_ENTRIES];
void BuildLinkVector();
bool LoadJit(const char* library);
void ClassLinked(ClassH* cls);  // calls the JIT's class-linked hook
extern void (*gLinkClassHook)(ClassH*);

// Debugging (Debug.cpp, DebugRecord.S).
// The current frame is kept in the thread object's word eetop as well, where a debugger reads it.
extern uint32_t gEetopOffset;        // 0 until java.lang.Thread is loaded
extern uint32_t gStepControlOffset;  // the thread object's step control word (single_step)
extern volatile uint32_t gStepEnable;
void InitThreadWordOffsets();
inline void SetCurrentFrame(Env* env, VmFrame* f) {
    env->currentFrame = f;
    if (env->thread && gEetopOffset) slot(env->thread, gEetopOffset) = reinterpret_cast<uint32_t>(f);
}
void DebugReady();  // the core classes and the main thread exist
void DebugThreadStarted(Env* env);
void DebugClassLoaded(ClassH* cls);
int DebugBreakpointOpcode(VmFrame* frame, uint8_t* pc);  // -1: VerifyError
void DebugStepPlace(Env* env, VmFrame* frame, uint8_t* pc, bool inHandler);
void DebugFrameEnded(Env* env, Method* m);
void DebugThrown(Env* env, VmFrame* frame, uint8_t* pc, Handle* e);
void DebugCaught(Env* env);
// Writes to standard output (stream 1) or standard error (stream 2) and reports the text.
void WriteStdStream(int stream, const char* text, size_t length);

}  // namespace vm

extern "C" vm::VmDebugRecord JVM_DEBUG_EVENT;

namespace vm {
inline bool DebuggerPresent() {
    return JVM_DEBUG_EVENT.present != 0;
}
}  // namespace vm
