// JVmLink.h: typed calls of the virtual machine's services through the JIT's copy of its link vector.
#pragma once

#include <javavm/VmRecords.h>

#include <cstdint>

#include "JInterf.h"

namespace jit {

// Gives the virtual machine's services typed C++ signatures over the untyped entries of gLink.
// Each wrapper casts its entry to a function pointer and calls it, or reads a variable through the
// address the entry holds. The compiler cannot check these casts, so a wrapper's parameter list
// must agree exactly with the service behind its entry. The table must be filled before the first
// use.
template <typename F>
inline F VmLinkFn(int entry) {
    return reinterpret_cast<F>(gLink[entry]);
}
// The entry holds a variable's address, so the reference reaches the virtual machine's own
// variable and each use reads its present value.
template <typename T>
inline T& VmLinkVar(int entry) {
    return *static_cast<T*>(gLink[entry]);
}

// An unchecked view of the handle's data pointer; cls is dereferenced and must not be null.
inline VmClassRecord* ClassRecordOf(VmClassHandle* cls) {
    return static_cast<VmClassRecord*>(cls->data);
}

inline VmThreadEnv* vmCurrentEnv() {
    return VmLinkFn<VmThreadEnv* (*)()>(VM_LINK_CURRENT_ENV)();
}
// Records the exception without raising it in compiled code; ThrowAt and PushFrameFor follow it
// with ThrowPending. PushFrameFor passes a null message.
inline void vmSignalException(VmThreadEnv* env, const char* name, const char* message) {
    VmLinkFn<void (*)(VmThreadEnv*, const char*, const char*)>(VM_LINK_SIGNAL_EXCEPTION)(env, name,
                                                                                        message);
}
// The last resort of NewException, which passes 1 when no exception class was found and 2 when the
// object could not be created.
inline VmObjectHandle* vmFallbackException(int reason) {
    return VmLinkFn<VmObjectHandle* (*)(int)>(VM_LINK_FALLBACK_EXCEPTION)(reason);
}
inline const char* vmConstantClassName(uint32_t* pool, uint32_t index) {
    return VmLinkFn<const char* (*)(uint32_t*, uint32_t)>(VM_LINK_CONSTANT_CLASS_NAME)(pool, index);
}
inline int vmResolveConstant(VmClassHandle* cls, uint32_t index, VmThreadEnv* env, uint32_t mask) {
    return VmLinkFn<int (*)(VmClassHandle*, uint32_t, VmThreadEnv*, uint32_t)>(
        VM_LINK_RESOLVE_CONSTANT)(cls, index, env, mask);
}
inline int vmCheckAccess(VmClassHandle* from, VmClassHandle* to, int flag) {
    return VmLinkFn<int (*)(VmClassHandle*, VmClassHandle*, int)>(VM_LINK_CHECK_ACCESS)(from, to,
                                                                                       flag);
}
// A null result means failure to NewException, which then tries a second class name; it passes 1
// and 0 for a and b.
inline VmClassHandle* vmFindClass(VmThreadEnv* env, const char* name, int a, int b) {
    return VmLinkFn<VmClassHandle* (*)(VmThreadEnv*, const char*, int, int)>(VM_LINK_FIND_CLASS)(
        env, name, a, b);
}
inline int vmLinkStubNative(VmMethodRecord* m) {
    return VmLinkFn<int (*)(VmMethodRecord*)>(VM_LINK_LINK_STUB_NATIVE)(m);
}
inline int vmLinkJniNative(VmMethodRecord* m) {
    return VmLinkFn<int (*)(VmMethodRecord*)>(VM_LINK_LINK_JNI_NATIVE)(m);
}
// The service's parameter order differs from the wrapper's: two zeros stand between obj and m, and
// a constant 1 follows second. Keep the positions when editing, since swapped ints would still
// compile.
inline uint32_t vmInvokeInterpreted(VmThreadEnv* env, VmObjectHandle* obj, VmMethodRecord* m,
                                    int isStatic, uint32_t* args, uint32_t* second) {
    return VmLinkFn<uint32_t (*)(VmThreadEnv*, VmObjectHandle*, int, int, VmMethodRecord*, int,
                                 uint32_t*, uint32_t*, int)>(VM_LINK_INVOKE_INTERPRETED)(
        env, obj, 0, 0, m, isStatic, args, second, 1);
}
inline int vmIsSubclassOf(VmClassHandle* cls, VmClassHandle* target, int flag) {
    return VmLinkFn<int (*)(VmClassHandle*, VmClassHandle*, int)>(VM_LINK_IS_SUBCLASS_OF)(
        cls, target, flag);
}
inline void vmMonitorEnter(VmObjectHandle* o) {
    VmLinkFn<void (*)(VmObjectHandle*)>(VM_LINK_MONITOR_ENTER)(o);
}
inline void vmMonitorExit(VmObjectHandle* o) {
    VmLinkFn<void (*)(VmObjectHandle*)>(VM_LINK_MONITOR_EXIT)(o);
}
inline VmObjectHandle* vmNewObject(VmClassHandle* cls, int flag) {
    return VmLinkFn<VmObjectHandle* (*)(VmClassHandle*, int)>(VM_LINK_NEW_OBJECT)(cls, flag);
}
inline VmObjectHandle* vmNewArray(int type, int length) {
    return VmLinkFn<VmObjectHandle* (*)(int, int)>(VM_LINK_NEW_ARRAY)(type, length);
}
inline VmObjectHandle* vmNewMultiArray(int n, VmClassHandle* cls, int32_t* dims) {
    return VmLinkFn<VmObjectHandle* (*)(int, VmClassHandle*, int32_t*)>(VM_LINK_NEW_MULTI_ARRAY)(
        n, cls, dims);
}
inline int vmIsInstanceOf(VmObjectHandle* o, VmClassHandle* cls, VmThreadEnv* env) {
    return VmLinkFn<int (*)(VmObjectHandle*, VmClassHandle*, VmThreadEnv*)>(VM_LINK_IS_INSTANCE_OF)(
        o, cls, env);
}
inline void vmClassNameExternal(const char* name, char* buffer, int size) {
    VmLinkFn<void (*)(const char*, char*, int)>(VM_LINK_CLASS_NAME_EXTERNAL)(name, buffer, size);
}
// May return null, which PushFrameFor turns into an OutOfMemoryError.
inline VmStackChunk* vmGrowJavaStack(VmThreadEnv* env, VmStackChunk* chunk) {
    return VmLinkFn<VmStackChunk* (*)(VmThreadEnv*, VmStackChunk*)>(VM_LINK_GROW_JAVA_STACK)(env,
                                                                                           chunk);
}
// Read afresh on every call; PushFrameFor compares it with the chunk's totalSize plus 8000 before
// it asks for another chunk.
inline uint32_t vmJavaStackLimit() {
    return VmLinkVar<uint32_t>(VM_LINK_JAVA_STACK_LIMIT);
}
inline uint32_t vmJniNewLocalRef(VmJniEnv* jni, VmObjectHandle* o, int flag) {
    return VmLinkFn<uint32_t (*)(VmJniEnv*, VmObjectHandle*, int)>(VM_LINK_JNI_NEW_LOCAL_REF)(
        jni, o, flag);
}
// Returns the pointer stored in the variable, not the variable's address, so a caller that keeps
// it will not notice a later change of the variable.
inline uint32_t* vmJniGlobalRefs() {
    return VmLinkVar<uint32_t*>(VM_LINK_JNI_GLOBAL_REFS);
}
// Hands out the entry itself without calling it, unlike the function wrappers above.
inline VmInvoker vmInvoker(int entry) {
    return reinterpret_cast<VmInvoker>(gLink[entry]);
}

}  // namespace jit
