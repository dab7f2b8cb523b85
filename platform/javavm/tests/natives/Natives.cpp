// Native methods of the NativeCalls test program, in JNI and stub style.
#include <javavm/VmRecords.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {
using jint = int32_t;
using jref = uint32_t;
// A JNI environment pointer leads to a word that holds the address of the function table; call and
// callDots pick their function from that table by index.
struct JEnv {
    const void* const* functions;
};
// JNI functions on 32-bit Windows pop their own arguments; a cast without this convention would
// leave the stack unbalanced after a call.
#define JNICALL __attribute__((stdcall))

// The function's type is built from the arguments as written, with no prototype to convert them.
// Each argument must therefore already have the exact width the JNI function expects, which is why
// null is passed as (uint8_t*)nullptr.
template <class R, class... A>
R call(JEnv* e, int index, A... a) {
    return reinterpret_cast<R(JNICALL*)(JEnv*, A...)>(const_cast<void*>(e->functions[index]))(e,
                                                                                              a...);
}
// Positions in the JNI function table, counted from 0. With 4-byte pointers GetStringUTFChars,
// 169, lies 676 bytes into the table. The values are explicit, so the order of the names here is
// free.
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
    ExceptionOccurred = 15,
    ExceptionClear = 17,
    PushLocalFrame = 19,
    PopLocalFrame = 20,
    GetMethodID = 33,
    CallObjectMethod = 34,
    CallBooleanMethod = 37,
    CallIntMethod = 49,
    CallLongMethodA = 54,
    CallVoidMethod = 61,
    CallNonvirtualObjectMethod = 64,
    GetStaticMethodID = 113,
    CallStaticIntMethod = 128,
    CallStaticFloatMethodA = 135,
    CallStaticDoubleMethodV = 137,
    CallStaticVoidMethod = 141,
};

// The plain Call<Type>Method functions take C variable arguments (C calling convention).
template <class R, class... A>
R callDots(JEnv* e, int index, A... a) {
    // The cast type has no ellipsis, so the compiler does not apply the variable-argument
    // promotions. Callers must pass a float as double, and byte, char, short and boolean as int.
    return reinterpret_cast<R (*)(JEnv*, A...)>(const_cast<void*>(e->functions[index]))(e, a...);
}

// Forwards its variable arguments to a V-form function.
double staticDoubleV(JEnv* e, jref cls, void* m, ...) {
    va_list ap;
    va_start(ap, m);
    double d = call<double>(e, CallStaticDoubleMethodV, cls, m, ap);
    va_end(ap);
    return d;
}
}  // namespace

extern "C" {
__declspec(dllimport) VmObjectHandle* makeJavaString(const char* text, int length);

jint JNICALL Java_NativeCalls_add(JEnv*, jref, jint a, jint b) {
    return a + b;
}

// Joins the greeting, the name and a mark for the int field: "Bob" with field 5 gives "hello Bob
// 5", with another value "hello Bob ?".
jref JNICALL Java_NativeCalls_greet(JEnv* e, jref self, jref who) {
    const char* name = call<const char*>(e, GetStringUTFChars, who, (uint8_t*)nullptr);
    jref cls = call<jref>(e, GetObjectClass, self);
    void* field = call<void*>(e, GetFieldID, cls, "field", "I");
    char text[64];
    std::strcpy(text, "hello ");
    std::strcat(text, name);
    std::strcat(text, call<jint>(e, GetIntField, self, field) == 5 ? " 5" : " ?");
    // The name has been copied into text by now, so its characters can be given back before the
    // new string is made.
    call<void>(e, ReleaseStringUTFChars, who, name);
    return call<jref>(e, NewStringUTF, text);
}

// Adds up the old values while raising each element by one: {1, 2, 3} becomes {2, 3, 4} and the
// answer is 6 + 1 = 7.
jint JNICALL Java_NativeCalls_bump(JEnv* e, jref, jref array) {
    jint n = call<jint>(e, GetArrayLength, array);
    auto* b = call<int8_t*>(e, GetByteArrayElements, array, (uint8_t*)nullptr);
    jint sum = 0;
    for (jint i = 0; i < n; ++i) sum += b[i]++;
    // Mode 0 copies the elements back and frees the buffer; if the VM handed out a copy, the
    // increments would be lost without it.
    call<void>(e, ReleaseByteArrayElements, array, b, 0);
    return sum + 1;
}

void JNICALL Java_NativeCalls_fail(JEnv* e, jref, jref message) {
    const char* text = call<const char*>(e, GetStringUTFChars, message, (uint8_t*)nullptr);
    jref cls = call<jref>(e, FindClass, "java/lang/IllegalArgumentException");
    // ThrowNew only makes the exception pending and returns here, so the text can still be
    // released afterwards; Java sees the exception once this method returns.
    call<jint>(e, ThrowNew, cls, text);
    call<void>(e, ReleaseStringUTFChars, message, text);
}

double JNICALL Java_NativeCalls_half(JEnv*, jref, double v) {
    return v / 2;
}

jint JNICALL Java_NativeCalls_flag(JEnv*, jref) {
    // The low byte is 0 though the word is not: a caller that narrows the result to 8 bits sees 0,
    // one that tests the whole word sees nonzero.
    return 0x100;
}

jref JNICALL Java_NativeCalls_keep(JEnv* e, jref, jref o) {
    // A global reference stays valid after this method returns, unlike the local reference o.
    return call<jref>(e, NewGlobalRef, o);
}

jint JNICALL Java_NativeCalls_over__I(JEnv*, jref, jint v) {
    return v * 2;
}

// The part after the double underscore is the argument signature, which JNI adds to tell overloads
// apart; "_" stands for "/" and "_2" for ";".
jint JNICALL Java_NativeCalls_over__Ljava_lang_String_2(JEnv* e, jref, jref s) {
    return call<jint>(e, GetStringLength, s);
}

// Calls back into Java through every dispatch and argument form; answers what it saw.
jref JNICALL Java_NativeCalls_callBack(JEnv* e, jref cls, jref o) {
    char text[256];
    jref base = call<jref>(e, FindClass, "NativeCalls");
    void* plus = call<void*>(e, GetMethodID, base, "plus", "(IJFDBCSZ)I");
    // One argument for each letter of IJFDBCSZ. The long needs int64_t(2): a plain 2 would take
    // one word and shift all the arguments after it.
    int32_t sum = callDots<int32_t>(e, CallIntMethod, o, plus, 1, int64_t(2), 3.5, 4.25, 5, int('A'),
                                    -7, 1);
    void* name = call<void*>(e, GetMethodID, base, "name", "()Ljava/lang/String;");
    jref virt = callDots<jref>(e, CallObjectMethod, o, name);
    // Runs the version of name that base sees, even when the class of o overrides it; the call
    // before picks the override.
    jref nonvirt = callDots<jref>(e, CallNonvirtualObjectMethod, o, base, name);
    const char* v = call<const char*>(e, GetStringUTFChars, virt, (uint8_t*)nullptr);
    const char* nv = call<const char*>(e, GetStringUTFChars, nonvirt, (uint8_t*)nullptr);
    void* wide = call<void*>(e, GetMethodID, base, "wide", "(J)J");
    // Too large for 32 bits, so a lost or swapped high word shows in the answer.
    int64_t wideArg = -3000000000LL;
    int64_t w = call<int64_t>(e, CallLongMethodA, o, wide, &wideArg);
    void* big = call<void*>(e, GetMethodID, base, "big", "(I)Z");
    int b = callDots<uint8_t>(e, CallBooleanMethod, o, big, 11);
    void* scale = call<void*>(e, GetStaticMethodID, cls, "scale", "(DI)D");
    double d = staticDoubleV(e, cls, scale, 2.5, 3);
    void* third = call<void*>(e, GetStaticMethodID, cls, "third", "(F)F");
    // The A form reads 8-byte jvalue slots; the float sits in the first half and the second float
    // fills the slot.
    float thirdArg[2] = {7.5f, 0};
    float t = call<float>(e, CallStaticFloatMethodA, cls, third, thirdArg);
    call<int32_t>(e, PushLocalFrame, 4);
    jref inner = call<jref>(e, NewStringUTF, "inner");
    call<jref>(e, NewStringUTF, "dropped");
    // Popping drops the frame's local references, "dropped" among them, and answers a new
    // reference to inner's string in the outer frame; inner itself is no longer valid.
    jref kept = call<jref>(e, PopLocalFrame, inner);
    const char* k = call<const char*>(e, GetStringUTFChars, kept, (uint8_t*)nullptr);
    jref lazy = call<jref>(e, FindClass, "NativeCalls$Lazy");
    void* value = call<void*>(e, GetStaticMethodID, lazy, "value", "()I");
    int32_t lv = callDots<int32_t>(e, CallStaticIntMethod, lazy, value);
    void* fails = call<void*>(e, GetMethodID, base, "fails", "()V");
    callDots<void>(e, CallVoidMethod, o, fails);
    // The exception must be fetched before ExceptionClear forgets it, and cleared before the
    // ordinary JNI calls that follow.
    jref thrown = call<jref>(e, ExceptionOccurred);
    call<void>(e, ExceptionClear);
    jref thrownClass = call<jref>(e, GetObjectClass, thrown);
    // The class of a class object is java.lang.Class, where getName is found; calling it on
    // thrownClass names the exception's class.
    jref classClass = call<jref>(e, GetObjectClass, thrownClass);
    void* getName = call<void*>(e, GetMethodID, classClass, "getName", "()Ljava/lang/String;");
    jref thrownName = callDots<jref>(e, CallObjectMethod, thrownClass, getName);
    const char* tn = call<const char*>(e, GetStringUTFChars, thrownName, (uint8_t*)nullptr);
    void* note = call<void*>(e, GetStaticMethodID, cls, "note", "(Ljava/lang/String;)V");
    callDots<void>(e, CallStaticVoidMethod, cls, note, call<jref>(e, NewStringUTF, "noted"));
    std::snprintf(text, sizeof text, "%d %s %s %lld %d %g %g %s %d %s", sum, v, nv, (long long)w, b,
                  d, double(t), k, lv, tn);
    return call<jref>(e, NewStringUTF, text);
}

// Stub style: arguments and results in the caller's operand-stack words.
uint32_t* Java_NativeCalls_twice_stub(uint32_t* p, VmThreadEnv*) {
    // Low word first: the words 0x80000000, 0 double to 0x100000000 and are stored back as 0, 1.
    int64_t v = int64_t(uint64_t(p[1]) << 32 | p[0]) * 2;
    p[0] = uint32_t(uint64_t(v));
    p[1] = uint32_t(uint64_t(v) >> 32);
    // Answers the address just past the two result words; the label stub, with a one-word result,
    // answers p + 1.
    return p + 2;
}

uint32_t* Java_NativeCalls_label_stub(uint32_t* p, VmThreadEnv*) {
    p[0] = reinterpret_cast<uint32_t>(makeJavaString("stub label", 10));
    return p + 1;
}
}
