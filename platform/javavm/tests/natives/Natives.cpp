// Native methods of the NativeCalls test program, in JNI and stub style.
#include <javavm/VmRecords.h>

#include <cstdint>
#include <cstring>

namespace {
using jint = int32_t;
using jref = uint32_t;
struct JEnv {
    const void* const* functions;
};
#define JNICALL __attribute__((stdcall))

template <class R, class... A>
R call(JEnv* e, int index, A... a) {
    return reinterpret_cast<R(JNICALL*)(JEnv*, A...)>(const_cast<void*>(e->functions[index]))(e,
                                                                                              a...);
}
enum {
    FindClass = 6,
    ThrowNew = 14,
    NewGlobalRef = 21,
    GetObjectClass = 31,
    GetFieldID = 94,
    GetIntField = 100,
    NewStringUTF = 167,
    GetStringUTFChars = 169,
    ReleaseStringUTFChars = 170,
    GetArrayLength = 171,
    GetByteArrayElements = 184,
    ReleaseByteArrayElements = 192,
    GetStringLength = 164,
};
}  // namespace

extern "C" {
__declspec(dllimport) VmObjectHandle* makeJavaString(const char* text, int length);

jint JNICALL Java_NativeCalls_add(JEnv*, jref, jint a, jint b) {
    return a + b;
}

jref JNICALL Java_NativeCalls_greet(JEnv* e, jref self, jref who) {
    const char* name = call<const char*>(e, GetStringUTFChars, who, (uint8_t*)nullptr);
    jref cls = call<jref>(e, GetObjectClass, self);
    void* field = call<void*>(e, GetFieldID, cls, "field", "I");
    char text[64];
    std::strcpy(text, "hello ");
    std::strcat(text, name);
    std::strcat(text, call<jint>(e, GetIntField, self, field) == 5 ? " 5" : " ?");
    call<void>(e, ReleaseStringUTFChars, who, name);
    return call<jref>(e, NewStringUTF, text);
}

jint JNICALL Java_NativeCalls_bump(JEnv* e, jref, jref array) {
    jint n = call<jint>(e, GetArrayLength, array);
    auto* b = call<int8_t*>(e, GetByteArrayElements, array, (uint8_t*)nullptr);
    jint sum = 0;
    for (jint i = 0; i < n; ++i) sum += b[i]++;
    call<void>(e, ReleaseByteArrayElements, array, b, 0);
    return sum + 1;
}

void JNICALL Java_NativeCalls_fail(JEnv* e, jref, jref message) {
    const char* text = call<const char*>(e, GetStringUTFChars, message, (uint8_t*)nullptr);
    jref cls = call<jref>(e, FindClass, "java/lang/IllegalArgumentException");
    call<jint>(e, ThrowNew, cls, text);
    call<void>(e, ReleaseStringUTFChars, message, text);
}

double JNICALL Java_NativeCalls_half(JEnv*, jref, double v) {
    return v / 2;
}

jint JNICALL Java_NativeCalls_flag(JEnv*, jref) {
    return 0x100;
}

jref JNICALL Java_NativeCalls_keep(JEnv* e, jref, jref o) {
    return call<jref>(e, NewGlobalRef, o);
}

jint JNICALL Java_NativeCalls_over__I(JEnv*, jref, jint v) {
    return v * 2;
}

jint JNICALL Java_NativeCalls_over__Ljava_lang_String_2(JEnv* e, jref, jref s) {
    return call<jint>(e, GetStringLength, s);
}

// Stub style: arguments and results in the caller's operand-stack words.
uint32_t* Java_NativeCalls_twice_stub(uint32_t* p, VmThreadEnv*) {
    int64_t v = int64_t(uint64_t(p[1]) << 32 | p[0]) * 2;
    p[0] = uint32_t(uint64_t(v));
    p[1] = uint32_t(uint64_t(v) >> 32);
    return p + 2;
}

uint32_t* Java_NativeCalls_label_stub(uint32_t* p, VmThreadEnv*) {
    p[0] = reinterpret_cast<uint32_t>(makeJavaString("stub label", 10));
    return p + 1;
}
}
