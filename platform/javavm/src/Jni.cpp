// The native-interface function table (standard-call functions) and its references.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Vm.h"

namespace vm {

uint32_t* gJniGlobalRefs;

namespace {
using jref = uint32_t;
using JEnv = VmJniEnv;
#define JNICALL __attribute__((stdcall))

CRITICAL_SECTION globalLock;
uint32_t globalCount, globalCapacity;
struct GlobalInit {
    GlobalInit() { InitializeCriticalSection(&globalLock); }
} globalInit;

Handle* deref(JEnv* e, jref r) {
    return JniDeref(e, r);
}
jref local(JEnv* e, Handle* h) {
    return JniNewLocalRef(e, h, 0);
}
Env* owner(JEnv* e) {
    return e->owner;
}

[[noreturn]] void JNICALL unsupported() {
    std::fputs("javavm: unsupported native-interface function called\n", stderr);
    ExitProcess(3);
}

int32_t JNICALL GetVersion(JEnv*) {
    return 0x00010001;
}
jref JNICALL FindClass(JEnv* e, const char* name) {
    ClassH* c = vm::FindClass(owner(e), name);
    return c ? local(e, c) : 0;
}
jref JNICALL GetSuperclass(JEnv* e, jref c) {
    return local(e, rec(deref(e, c))->super);
}
uint8_t JNICALL IsAssignableFrom(JEnv* e, jref a, jref b) {
    return IsAssignable(deref(e, a), deref(e, b));
}
int32_t JNICALL Throw(JEnv* e, jref t) {
    ThrowObject(owner(e), deref(e, t));
    return 0;
}
int32_t JNICALL ThrowNew(JEnv* e, jref c, const char* msg) {
    SignalException(owner(e), rec(deref(e, c))->name, msg);
    return 0;
}
jref JNICALL ExceptionOccurred(JEnv* e) {
    return owner(e)->exceptionKind == 1 ? local(e, owner(e)->exception) : 0;
}
void JNICALL ExceptionDescribe(JEnv* e) {
    if (owner(e)->exceptionKind == 1) PrintStackTrace(owner(e), owner(e)->exception);
}
void JNICALL ExceptionClear(JEnv* e) {
    TakeException(owner(e));
}
void JNICALL FatalError(JEnv*, const char* msg) {
    std::fprintf(stderr, "FATAL ERROR in native method: %s\n", msg);
    ExitProcess(3);
}
jref JNICALL NewGlobalRef(JEnv* e, jref r) {
    Handle* h = deref(e, r);
    if (!h) return 0;
    EnterCriticalSection(&globalLock);
    if (globalCount == globalCapacity) {
        globalCapacity = globalCapacity ? globalCapacity * 2 : 64;
        gJniGlobalRefs = static_cast<uint32_t*>(vmRealloc(gJniGlobalRefs, globalCapacity * 8));
    }
    uint32_t i = globalCount++;
    gJniGlobalRefs[2 * i] = 0;
    gJniGlobalRefs[2 * i + 1] = reinterpret_cast<uint32_t>(h);
    LeaveCriticalSection(&globalLock);
    return jref(-int32_t(i + 1));
}
void JNICALL DeleteGlobalRef(JEnv*, jref r) {
    int32_t i = -int32_t(r) - 1;
    EnterCriticalSection(&globalLock);
    if (i >= 0 && uint32_t(i) < globalCount) gJniGlobalRefs[2 * i + 1] = 0;
    LeaveCriticalSection(&globalLock);
}
void JNICALL DeleteLocalRef(JEnv* e, jref r) {
    if (int32_t(r) > 0 && r <= e->top) e->localRefs[2 * (r - 1) + 1] = 0;
}
uint8_t JNICALL IsSameObject(JEnv* e, jref a, jref b) {
    return deref(e, a) == deref(e, b);
}
jref JNICALL GetObjectClass(JEnv* e, jref o) {
    return local(e, ClassOf(deref(e, o)));
}
uint8_t JNICALL IsInstanceOfJ(JEnv* e, jref o, jref c) {
    return !o || IsInstanceOf(deref(e, o), deref(e, c));
}
Field* JNICALL GetFieldID(JEnv* e, jref c, const char* name, const char* sig) {
    Field* f = FindField(deref(e, c), name, sig);
    if (!f) SignalException(owner(e), "java/lang/NoSuchFieldError", name);
    return f;
}
int32_t JNICALL GetIntField(JEnv* e, jref o, Field* f) {
    return int32_t(slot(deref(e, o), f->value));
}
void JNICALL SetIntField(JEnv* e, jref o, Field* f, int32_t v) {
    slot(deref(e, o), f->value) = uint32_t(v);
}
jref JNICALL GetObjectField(JEnv* e, jref o, Field* f) {
    return local(e, reinterpret_cast<Handle*>(slot(deref(e, o), f->value)));
}
jref JNICALL NewString(JEnv* e, const uint16_t* chars, int32_t n) {
    return local(e, NewStringChars(owner(e), chars, n));
}
int32_t JNICALL GetStringLength(JEnv* e, jref s) {
    return int32_t(slot(deref(e, s), 8));
}
const uint16_t* JNICALL GetStringChars(JEnv* e, jref s, uint8_t* isCopy) {
    Handle* h = deref(e, s);
    uint32_t n = slot(h, 8);
    auto* copy = static_cast<uint16_t*>(std::malloc(n * 2 + 2));
    std::memcpy(copy, elements<uint16_t>(reinterpret_cast<Handle*>(slot(h, 0))) + slot(h, 4),
                n * 2);
    copy[n] = 0;
    if (isCopy) *isCopy = 1;
    return copy;
}
void JNICALL ReleaseStringChars(JEnv*, jref, const uint16_t* chars) {
    std::free(const_cast<uint16_t*>(chars));
}
jref JNICALL NewStringUTF(JEnv* e, const char* text) {
    return local(e, NewStringUtf8(owner(e), text, std::strlen(text)));
}
int32_t JNICALL GetStringUTFLength(JEnv* e, jref s) {
    return int32_t(StringToUtf8(deref(e, s)).size());
}
const char* JNICALL GetStringUTFChars(JEnv* e, jref s, uint8_t* isCopy) {
    std::string text = StringToUtf8(deref(e, s));
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    std::memcpy(copy, text.c_str(), text.size() + 1);
    if (isCopy) *isCopy = 1;
    return copy;
}
void JNICALL ReleaseStringUTFChars(JEnv*, jref, const char* chars) {
    std::free(const_cast<char*>(chars));
}
int32_t JNICALL GetArrayLength(JEnv* e, jref a) {
    return int32_t(arrayLength(deref(e, a)));
}
jref JNICALL GetObjectArrayElement(JEnv* e, jref a, int32_t i) {
    Handle* h = deref(e, a);
    if (uint32_t(i) >= arrayLength(h)) {
        SignalException(owner(e), "java/lang/ArrayIndexOutOfBoundsException",
                        std::to_string(i).c_str());
        return 0;
    }
    return local(e, elements<Handle*>(h)[i]);
}
void JNICALL SetObjectArrayElement(JEnv* e, jref a, int32_t i, jref v) {
    Handle* h = deref(e, a);
    if (uint32_t(i) >= arrayLength(h)) {
        SignalException(owner(e), "java/lang/ArrayIndexOutOfBoundsException",
                        std::to_string(i).c_str());
        return;
    }
    elements<Handle*>(h)[i] = deref(e, v);
}
template <uint32_t Type>
jref JNICALL NewPrimitiveArray(JEnv* e, int32_t n) {
    return local(e, NewArray(owner(e), Type, n));
}
void* JNICALL GetArrayElements(JEnv* e, jref a, uint8_t* isCopy) {
    Handle* h = deref(e, a);
    size_t bytes = arrayLength(h) * ElementSize(arrayType(h));
    void* copy = std::malloc(bytes ? bytes : 1);
    std::memcpy(copy, h->data, bytes);
    if (isCopy) *isCopy = 1;
    return copy;
}
void JNICALL ReleaseArrayElements(JEnv* e, jref a, void* elems, int32_t mode) {
    Handle* h = deref(e, a);
    if (mode != 2)  // 2: abort, drop the changes
        std::memcpy(h->data, elems, arrayLength(h) * ElementSize(arrayType(h)));
    if (mode != 1)  // 1: commit, keep the buffer
        std::free(elems);
}
bool regionOk(JEnv* e, Handle* h, int32_t start, int32_t n) {
    if (start < 0 || n < 0 || uint32_t(start) + uint32_t(n) > arrayLength(h)) {
        SignalException(owner(e), "java/lang/ArrayIndexOutOfBoundsException", nullptr);
        return false;
    }
    return true;
}
void JNICALL GetArrayRegion(JEnv* e, jref a, int32_t start, int32_t n, void* buf) {
    Handle* h = deref(e, a);
    uint32_t size = ElementSize(arrayType(h));
    if (regionOk(e, h, start, n))
        std::memcpy(buf, static_cast<char*>(h->data) + start * size, size_t(n) * size);
}
void JNICALL SetArrayRegion(JEnv* e, jref a, int32_t start, int32_t n, const void* buf) {
    Handle* h = deref(e, a);
    uint32_t size = ElementSize(arrayType(h));
    if (regionOk(e, h, start, n))
        std::memcpy(static_cast<char*>(h->data) + start * size, buf, size_t(n) * size);
}
int32_t JNICALL MonitorEnterJ(JEnv* e, jref o) {
    vm::MonitorEnter(deref(e, o));
    return 0;
}
int32_t JNICALL MonitorExitJ(JEnv* e, jref o) {
    return vm::MonitorExit(owner(e), deref(e, o)) ? 0 : -1;
}

constexpr int tableSize = 220;
struct Table {
    const void* f[tableSize];
    Table() : f() {
        for (int i = 0; i < tableSize; ++i) f[i] = reinterpret_cast<const void*>(&unsupported);
        for (int i = 0; i < 4; ++i) f[i] = nullptr;
    }
};

Table makeTable() {
    Table t;
    auto set = [&](int i, auto fn) { t.f[i] = reinterpret_cast<const void*>(fn); };
    set(4, GetVersion);
    set(6, FindClass);
    set(10, GetSuperclass);
    set(11, IsAssignableFrom);
    set(13, Throw);
    set(14, ThrowNew);
    set(15, ExceptionOccurred);
    set(16, ExceptionDescribe);
    set(17, ExceptionClear);
    set(18, FatalError);
    set(21, NewGlobalRef);
    set(22, DeleteGlobalRef);
    set(23, DeleteLocalRef);
    set(24, IsSameObject);
    set(31, GetObjectClass);
    set(32, IsInstanceOfJ);
    set(94, GetFieldID);
    set(95, GetObjectField);
    set(100, GetIntField);
    set(109, SetIntField);
    set(163, NewString);
    set(164, GetStringLength);
    set(165, GetStringChars);
    set(166, ReleaseStringChars);
    set(167, NewStringUTF);
    set(168, GetStringUTFLength);
    set(169, GetStringUTFChars);
    set(170, ReleaseStringUTFChars);
    set(171, GetArrayLength);
    set(173, GetObjectArrayElement);
    set(174, SetObjectArrayElement);
    set(175, NewPrimitiveArray<VM_T_BOOLEAN>);
    set(176, NewPrimitiveArray<VM_T_BYTE>);
    set(177, NewPrimitiveArray<VM_T_CHAR>);
    set(178, NewPrimitiveArray<VM_T_SHORT>);
    set(179, NewPrimitiveArray<VM_T_INT>);
    set(180, NewPrimitiveArray<VM_T_LONG>);
    set(181, NewPrimitiveArray<VM_T_FLOAT>);
    set(182, NewPrimitiveArray<VM_T_DOUBLE>);
    for (int i = 0; i < 8; ++i) {
        set(183 + i, GetArrayElements);
        set(191 + i, ReleaseArrayElements);
        set(199 + i, GetArrayRegion);
        set(207 + i, SetArrayRegion);
    }
    set(217, MonitorEnterJ);
    set(218, MonitorExitJ);
    return t;
}
const Table table = makeTable();
}  // namespace

const void* const* const gJniFunctionTable = table.f;

uint32_t JniNewLocalRef(VmJniEnv* jni, Handle* h, int) {
    if (!h) return 0;
    if (!jni->localRefs) jni->capacity = 0;  // the JIT frees an emptied table
    if (jni->top >= jni->capacity) {
        uint32_t capacity = jni->capacity ? jni->capacity * 2 : 32;
        auto* grown = static_cast<uint32_t*>(std::realloc(jni->localRefs, capacity * 8));
        if (!grown) return 0;
        jni->localRefs = grown;
        jni->capacity = capacity;
    }
    uint32_t r = jni->top++;
    jni->localRefs[2 * r] = 0;
    jni->localRefs[2 * r + 1] = reinterpret_cast<uint32_t>(h);
    return r + 1;
}

Handle* JniDeref(VmJniEnv* jni, uint32_t ref) {
    int32_t r = int32_t(ref);
    if (r > 0) return reinterpret_cast<Handle*>(jni->localRefs[2 * (r - 1) + 1]);
    if (r < 0) return reinterpret_cast<Handle*>(gJniGlobalRefs[2 * (-r - 1) + 1]);
    return nullptr;
}

}  // namespace vm
