// The link vector handed to the JIT: VM services, variables and the hook slots the JIT fills.
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Vm.h"

namespace vm {

// Each entry holds the address of a function or of a variable, and the index alone tells which.
// Entries are null until BuildLinkVector runs, so that call must come before LoadJit.
void* gLinkVector[VM_LINK_VECTOR_ENTRIES];
void (*gLinkClassHook)(ClassH*);

namespace {
uint32_t interfaceVersion = VM_INTERFACE_VERSION;
uint32_t jitStartFlag;
uint32_t spare[VM_LINK_VECTOR_ENTRIES];  // readable zeros behind the spare entries

// These slots start null, and the vector publishes their addresses, so the JIT installs a hook by
// writing a function pointer through its entry. Test a slot before calling it.
void (*freeClassHook)(ClassH*);
int (*compileClassHook)(ClassH*);
int (*compileClassesHook)(Handle*);
void (*enableCompilerHook)();
void (*disableCompilerHook)();
int (*pcInMethodHook)(uint8_t*, Method*);
uint8_t* (*framePcHook)(VmFrame*);
VmFrame* (*callerFrameHook)(VmFrame*, VmFrame*);

void lockClassTable() {
    LockClassTable();
}
void unlockClassTable() {
    UnlockClassTable();
}
Env* currentEnv() {
    return CurrentEnv();
}
void signalException(Env* env, const char* name, const char* message) {
    SignalException(env, name, message);
}
Handle* fallbackException(int reason) {
    return FallbackException(reason);
}
const char* constantClassName(uint32_t* pool, int index) {
    return ConstantClassName(pool, index);
}
int resolveConstant(ClassH* cls, int index, Env* env, uint32_t mask) {
    return ResolveConstantForUse(cls, index, env, mask);
}

// Takes everything before the last slash: java/lang/String gives java/lang. Names without a slash
// all give the same empty package.
std::string packageOf(const char* name) {
    const char* slash = std::strrchr(name, '/');
    return slash ? std::string(name, slash) : std::string();
}
// A public target passes at once; otherwise the package names must match, so java/util/List
// reaches a non-public class in java/util but not one in java/lang.
int checkAccess(ClassH* from, ClassH* to, int) {
    return (rec(to)->access & VM_ACC_PUBLIC) ||
           packageOf(rec(from)->name) == packageOf(rec(to)->name);
}
// A null env stands for the calling thread's, chosen the same way for the lookup and for
// TakeException so that both act on one Env. The caller learns of failure from the null return.
ClassH* findClass(Env* env, const char* name, int, int) {
    ClassH* c = FindClass(env ? env : CurrentEnv(), name);
    if (!c) TakeException(env ? env : CurrentEnv());
    return c;
}
int isSubclassOf(ClassH* cls, ClassH* target, int) {
    return IsAssignable(cls, target);
}
void monitorEnter(Handle* h) {
    vmMonitorEnter(h);
}
void monitorExit(Handle* h) {
    vmMonitorExit(h);
}
Handle* newObject(ClassH* cls, int) {
    Env* env = CurrentEnv();
    Handle* h = NewObject(env, cls);
    if (!h) TakeException(env);
    return h;
}
Handle* newArray(int type, int length) {
    Env* env = CurrentEnv();
    Handle* h = NewArray(env, uint32_t(type), length);
    if (!h) TakeException(env);
    return h;
}
Handle* newMultiArray(int dims, ClassH* cls, int32_t* lengths) {
    Env* env = CurrentEnv();
    Handle* h = NewMultiArray(env, cls, dims, lengths);
    if (!h) TakeException(env);
    return h;
}
int isInstanceOf(Handle* h, ClassH* cls, Env*) {
    return IsInstanceOf(h, cls);
}
void classNameExternal(const char* name, char* buf, int size) {
    // A size of zero or less leaves buf untouched; a negative one cast to size_t would become a
    // huge limit.
    if (size <= 0) return;
    std::string s = ExternalName(name);
    // Truncates to fit and still terminates: with size 8, a 16-character name leaves 7 characters
    // and the terminator.
    std::snprintf(buf, size_t(size), "%s", s.c_str());
}
const char* nameTypeLookup(void* table, uint32_t id, int flag) {
    // The VM_LINK_NAME_TYPE_TABLE entry publishes the address of the variable, so a caller may
    // pass that address instead of the table itself; it is swapped for the variable's current
    // value.
    if (table == &gNameTypeTable) table = gNameTypeTable;
    return NameTypeLookup(table, id, flag);
}
void beforePanic() {
    // Pushes out buffered output that would be lost if the process ended without a normal exit.
    std::fflush(stdout);
}
int formatMessage(char* buf, int size, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    // The result is the length the full text needs, not what was stored: size 4 with the text
    // hello stores hel and returns 5.
    int n = std::vsnprintf(buf, size_t(size), format, ap);
    va_end(ap);
    return n;
}
void javaStringToC(Handle* s, char* buf, int size) {
    if (size <= 0) return;
    std::string text = s ? StringToUtf8(s) : "";
    std::snprintf(buf, size_t(size), "%s", text.c_str());
}
int linkStubNative(Method* m) {
    return LinkStubNative(m);
}
int linkJniNative(Method* m) {
    return LinkJniNative(m);
}
uint32_t jniNewLocalRef(VmJniEnv* jni, Handle* h, int flag) {
    return JniNewLocalRef(jni, h, flag);
}
VmStackChunk* growJavaStack(Env* env, VmStackChunk* chunk) {
    return GrowJavaStack(env, chunk);
}

// Erases the function's type so that any signature fits a void* entry. The compiler therefore
// cannot check callers on the JIT side, and changing a published function's parameters silently
// breaks them.
template <class F>
void* fn(F f) {
    return reinterpret_cast<void*>(f);
}
}  // namespace

void* NameTypeLockAddress();

void BuildLinkVector() {
    void** v = gLinkVector;
    // Must run before the assignments below, which overwrite the named entries; the rest keep a
    // valid address to read instead of null.
    for (int i = 0; i < VM_LINK_VECTOR_ENTRIES; ++i) v[i] = &spare[i];
    v[VM_LINK_VERSION] = &interfaceVersion;
    v[VM_LINK_LINK_CLASS_HOOK] = &gLinkClassHook;
    v[VM_LINK_FREE_CLASS_HOOK] = &freeClassHook;
    v[VM_LINK_COMPILE_CLASS_HOOK] = &compileClassHook;
    v[VM_LINK_COMPILE_CLASSES_HOOK] = &compileClassesHook;
    v[VM_LINK_ENABLE_COMPILER_HOOK] = &enableCompilerHook;
    v[VM_LINK_DISABLE_COMPILER_HOOK] = &disableCompilerHook;
    v[VM_LINK_PC_IN_METHOD_HOOK] = &pcInMethodHook;
    v[VM_LINK_FRAME_PC_HOOK] = &framePcHook;
    v[VM_LINK_JIT_START_FLAG] = &jitStartFlag;
    v[VM_LINK_MALLOC] = fn(vmMalloc);
    v[VM_LINK_CALLOC] = fn(vmCalloc);
    v[VM_LINK_REALLOC] = fn(vmRealloc);
    v[VM_LINK_FREE] = fn(vmFree);
    // Stores the address of the global, not its present value, so a reader going through the entry
    // sees later changes.
    v[VM_LINK_CLASS_TABLE] = &gClassTable;
    v[VM_LINK_CLASS_COUNT] = &gClassCount;
    v[VM_LINK_LOCK_CLASS_TABLE] = fn(lockClassTable);
    v[VM_LINK_UNLOCK_CLASS_TABLE] = fn(unlockClassTable);
    v[VM_LINK_OBJECT_CLASS] = &gObjectClass;
    v[VM_LINK_CLONEABLE_CLASS] = &gCloneableClass;
    v[VM_LINK_CURRENT_ENV] = fn(currentEnv);
    v[VM_LINK_SIGNAL_EXCEPTION] = fn(signalException);
    v[VM_LINK_FALLBACK_EXCEPTION] = fn(fallbackException);
    v[VM_LINK_CONSTANT_CLASS_NAME] = fn(constantClassName);
    v[VM_LINK_RESOLVE_CONSTANT] = fn(resolveConstant);
    v[VM_LINK_CHECK_ACCESS] = fn(checkAccess);
    v[VM_LINK_FIND_CLASS] = fn(findClass);
    v[VM_LINK_LINK_STUB_NATIVE] = fn(linkStubNative);
    v[VM_LINK_INVOKE_INTERPRETED] = fn(InvokeInterpreted);
    v[VM_LINK_IS_SUBCLASS_OF] = fn(isSubclassOf);
    v[VM_LINK_INTERPRETED_INVOKER] = fn(InterpretedInvoker);
    v[VM_LINK_INTERPRETED_SYNC_INVOKER] = fn(InterpretedSyncInvoker);
    v[VM_LINK_LAZY_NATIVE_INVOKER] = fn(LazyNativeInvoker);
    v[VM_LINK_STUB_NATIVE_SYNC_INVOKER] = fn(StubNativeSyncInvoker);
    v[VM_LINK_MONITOR_ENTER] = fn(monitorEnter);
    v[VM_LINK_MONITOR_EXIT] = fn(monitorExit);
    v[VM_LINK_SYS_MONITOR_INIT] = fn(SysMonitorInit);
    v[VM_LINK_SYS_MONITOR_SIZE] = fn(SysMonitorSize);
    v[VM_LINK_SYS_MONITOR_ENTER] = fn(SysMonitorEnter);
    v[VM_LINK_SYS_MONITOR_EXIT] = fn(SysMonitorExit);
    v[VM_LINK_NEW_OBJECT] = fn(newObject);
    v[VM_LINK_NEW_ARRAY] = fn(newArray);
    v[VM_LINK_NEW_MULTI_ARRAY] = fn(newMultiArray);
    v[VM_LINK_IS_INSTANCE_OF] = fn(isInstanceOf);
    v[VM_LINK_CLASS_NAME_EXTERNAL] = fn(classNameExternal);
    v[VM_LINK_NAME_TYPE_LOOKUP] = fn(nameTypeLookup);
    v[VM_LINK_NAME_TYPE_TABLE] = &gNameTypeTable;
    v[VM_LINK_BEFORE_PANIC] = fn(beforePanic);
    v[VM_LINK_GROW_JAVA_STACK] = fn(growJavaStack);
    v[VM_LINK_JAVA_STACK_LIMIT] = &gJavaStackLimit;
    v[VM_LINK_CALLER_FRAME_HOOK] = &callerFrameHook;
    v[VM_LINK_FORMAT_MESSAGE] = fn(formatMessage);
    v[VM_LINK_JAVA_STRING_TO_C] = fn(javaStringToC);
    v[VM_LINK_LINK_JNI_NATIVE] = fn(linkJniNative);
    v[VM_LINK_STUB_NATIVE_INVOKER] = fn(StubNativeInvoker);
    v[VM_LINK_JNI_NEW_LOCAL_REF] = fn(jniNewLocalRef);
    v[VM_LINK_JNI_INVOKER] = fn(JniInvoker);
    v[VM_LINK_JNI_SYNC_INVOKER] = fn(JniSyncInvoker);
    v[VM_LINK_JNI_GLOBAL_REFS] = &gJniGlobalRefs;
    v[VM_LINK_NAME_TYPE_LOCK] = NameTypeLockAddress();
}

void ClassLinked(ClassH* cls) {
    if (gLinkClassHook) gLinkClassHook(cls);
}

// Walks from a frame to its caller; a compiled method's frame asks the JIT.
VmFrame* CallerFrame(VmFrame* frame, VmFrame* view) {
    // Only a compiled method's frame goes to the hook, and view is used only there. Frames with no
    // method, interpreted frames and all frames before the hook is installed follow the previous
    // link.
    if (frame->method && (frame->method->access & VM_ACC_COMPILED) && callerFrameHook)
        return callerFrameHook(frame, view);
    return frame->previous;
}

// A compiled frame's pc as the JIT reports it, or null when it lies outside the method's code.
uint8_t* CompiledFramePc(VmFrame* frame) {
    if (!framePcHook) return nullptr;
    uint8_t* pc = framePcHook(frame);
    // Both hooks are needed for a non-null result: without pcInMethodHook the pc cannot be checked
    // against the method, so it is withheld.
    return pcInMethodHook && pcInMethodHook(pc, frame->method) ? pc : nullptr;
}

bool LoadJit(const char* library) {
    HMODULE lib = LoadLibraryA(library);
    auto start = lib ? reinterpret_cast<void (*)(void**)>(
                           reinterpret_cast<void*>(GetProcAddress(lib, "java_lang_Compiler_start")))
                     : nullptr;
    // Covers both failures, a library that did not load and one lacking the export, since start is
    // null either way. False means the VM carries on interpreting.
    if (!start) {
        std::fprintf(stderr, "javavm: no JIT library %s; running interpreted\n", library);
        return false;
    }
    // The library stays loaded afterwards, because hooks the JIT installs may point into its code.
    start(gLinkVector);
    return true;
}

}  // namespace vm
