// The native-interface function table (standard-call functions) and its references.
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Vm.h"

namespace vm {

// Gives native code its function table and translates between references and object handles. A
// local reference is a positive number, one more than its index in the thread's localRefs; a
// global one is negative and leads into gJniGlobalRefs, which changes under globalLock; 0 is null.
// Both tables hold two words per entry, the handle in the second. Functions resolve references
// with JniDeref and wrap object results with JniNewLocalRef. The Call families gather arguments
// through CallArgs, run callJava and convert the words with resultAs.
uint32_t* gJniGlobalRefs;

namespace {
using jref = uint32_t;
using JEnv = VmJniEnv;
#define JNICALL __attribute__((stdcall))

CRITICAL_SECTION globalLock;
uint32_t globalCount, globalCapacity;
// Constructed during static initialisation, so the lock exists before native code can ask for a
// global reference.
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

// The names of the function table's entries, for the message of one that is left out.
const char* const typeNames[] = {"Object", "Boolean", "Byte",  "Char",  "Short",
                                 "Int",    "Long",    "Float", "Double", "Void"};
// Leaves out Object and Void, which have no primitive-array functions; the order matches the array
// slots from 175 on.
const char* const primitiveNames[] = {"Boolean", "Byte", "Char",  "Short",
                                      "Int",     "Long", "Float", "Double"};

// Method slots come in threes, so division gives the name: for 50, (50 - 34) / 3 is 5, Int, and
// the remainder 1 is the V form, hence CallIntMethodV. Field slots take one per type: 100 - 95 is
// 5, GetIntField.
std::string functionName(int i) {
    static const char* const fixed[] = {
        nullptr,          nullptr,           nullptr,           nullptr,
        "GetVersion",     "DefineClass",     "FindClass",       "FromReflectedMethod",
        "FromReflectedField", "ToReflectedMethod", "GetSuperclass", "IsAssignableFrom",
        "ToReflectedField", "Throw",          "ThrowNew",        "ExceptionOccurred",
        "ExceptionDescribe", "ExceptionClear", "FatalError",     "PushLocalFrame",
        "PopLocalFrame",  "NewGlobalRef",    "DeleteGlobalRef", "DeleteLocalRef",
        "IsSameObject",   "NewLocalRef",     "EnsureLocalCapacity", "AllocObject",
        "NewObject",      "NewObjectV",      "NewObjectA",      "GetObjectClass",
        "IsInstanceOf",   "GetMethodID"};
    static const char* const forms[] = {"", "V", "A"};
    if (i < 34) return fixed[i] ? fixed[i] : "reserved";
    if (i < 64) return std::string("Call") + typeNames[(i - 34) / 3] + "Method" + forms[(i - 34) % 3];
    if (i < 94)
        return std::string("CallNonvirtual") + typeNames[(i - 64) / 3] + "Method" +
               forms[(i - 64) % 3];
    if (i == 94) return "GetFieldID";
    if (i < 104) return std::string("Get") + typeNames[i - 95] + "Field";
    if (i < 113) return std::string("Set") + typeNames[i - 104] + "Field";
    if (i == 113) return "GetStaticMethodID";
    if (i < 144)
        return std::string("CallStatic") + typeNames[(i - 114) / 3] + "Method" +
               forms[(i - 114) % 3];
    if (i == 144) return "GetStaticFieldID";
    if (i < 154) return std::string("GetStatic") + typeNames[i - 145] + "Field";
    if (i < 163) return std::string("SetStatic") + typeNames[i - 154] + "Field";
    static const char* const strings[] = {
        "NewString",          "GetStringLength",      "GetStringChars",
        "ReleaseStringChars", "NewStringUTF",         "GetStringUTFLength",
        "GetStringUTFChars",  "ReleaseStringUTFChars", "GetArrayLength",
        "NewObjectArray",     "GetObjectArrayElement", "SetObjectArrayElement"};
    if (i < 175) return strings[i - 163];
    if (i < 183) return std::string("New") + primitiveNames[i - 175] + "Array";
    if (i < 191) return std::string("Get") + primitiveNames[i - 183] + "ArrayElements";
    if (i < 199) return std::string("Release") + primitiveNames[i - 191] + "ArrayElements";
    if (i < 207) return std::string("Get") + primitiveNames[i - 199] + "ArrayRegion";
    if (i < 215) return std::string("Set") + primitiveNames[i - 207] + "ArrayRegion";
    static const char* const last[] = {"RegisterNatives", "UnregisterNatives", "MonitorEnter",
                                       "MonitorExit", "GetJavaVM"};
    if (i < 220) return last[i - 215];
    return "unknown";
}

// Stands in for every function the table leaves out: names it and stops the VM.
template <int I>
[[noreturn]] void JNICALL unsupported() {
    // Each slot has its own instance of this template, so the index is known without an argument.
    // The function declares no parameters although callers pass some; as it does not return, no
    // stack clean-up depends on them.
    std::fprintf(stderr, "javavm: unsupported native-interface function called: %s\n",
                 functionName(I).c_str());
    std::fflush(stderr);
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
    // A class without a superclass gives null here, which becomes reference 0.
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
// The exception stays pending; a native method that wants to go on must also call ExceptionClear.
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
// Numbers count down from -1: the third reference has index 2 and is -3. Growing may move the
// table, so an entry is to be found again by its number and not by a kept address.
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
// Clears the handle but keeps the slot. globalCount does not go down, so the number resolves to
// null from now on and is not given out again.
void JNICALL DeleteGlobalRef(JEnv*, jref r) {
    int32_t i = -int32_t(r) - 1;
    EnterCriticalSection(&globalLock);
    if (i >= 0 && uint32_t(i) < globalCount) gJniGlobalRefs[2 * i + 1] = 0;
    LeaveCriticalSection(&globalLock);
}
// top stays where it is, so later references keep their numbers. Null, global references and
// numbers beyond top fail the test and are ignored.
void JNICALL DeleteLocalRef(JEnv* e, jref r) {
    if (int32_t(r) > 0 && r <= e->top) e->localRefs[2 * (r - 1) + 1] = 0;
}
// Compares handles, because one object can have several references with different numbers.
uint8_t JNICALL IsSameObject(JEnv* e, jref a, jref b) {
    return deref(e, a) == deref(e, b);
}
jref JNICALL GetObjectClass(JEnv* e, jref o) {
    return local(e, ClassOf(deref(e, o)));
}
uint8_t JNICALL IsInstanceOfJ(JEnv* e, jref o, jref c) {
    // Null counts as an instance of any class, just as a null reference passes any cast.
    return !o || IsInstanceOf(deref(e, o), deref(e, c));
}
// The identifier is the Field record itself, whose value tells slot where the field lies in an
// object. The getters and setters use it without checking the object's class again.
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
    // Strings are read by fixed offsets: the char array at 0, the position of the first character
    // in it at 4, and the length at 8.
    return int32_t(slot(deref(e, s), 8));
}
const uint16_t* JNICALL GetStringChars(JEnv* e, jref s, uint8_t* isCopy) {
    Handle* h = deref(e, s);
    uint32_t n = slot(h, 8);
    // Leaves room for a closing zero that the length does not count, so three characters take 8
    // bytes. The caller owns the copy until ReleaseStringChars.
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
    // Converts the whole string just to count its bytes; the closing zero that GetStringUTFChars
    // adds is not included.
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
    // As an unsigned number a negative index becomes huge (-1 is 4294967295), so one comparison
    // covers both ends.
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
    // A null reference in v resolves to null and clears the element.
    elements<Handle*>(h)[i] = deref(e, v);
}
template <uint32_t Type>
jref JNICALL NewPrimitiveArray(JEnv* e, int32_t n) {
    return local(e, NewArray(owner(e), Type, n));
}
// Serves all eight primitive types, since the array itself tells its element size. The caller
// works on a copy, so Java code sees no change until ReleaseArrayElements. An empty array asks
// malloc for one byte, because a request for 0 may answer null.
void* JNICALL GetArrayElements(JEnv* e, jref a, uint8_t* isCopy) {
    Handle* h = deref(e, a);
    size_t bytes = arrayLength(h) * ElementSize(arrayType(h));
    void* copy = std::malloc(bytes ? bytes : 1);
    std::memcpy(copy, h->data, bytes);
    if (isCopy) *isCopy = 1;
    return copy;
}
// Mode 0 takes both steps, copying back and freeing. The length is read from the array again, so
// elems must be the buffer made for this same array.
void JNICALL ReleaseArrayElements(JEnv* e, jref a, void* elems, int32_t mode) {
    Handle* h = deref(e, a);
    if (mode != 2)  // 2: abort, drop the changes
        std::memcpy(h->data, elems, arrayLength(h) * ElementSize(arrayType(h)));
    if (mode != 1)  // 1: commit, keep the buffer
        std::free(elems);
}
// With both numbers non-negative the unsigned sum is at most 4294967294 and cannot wrap. A start
// equal to the array's length passes when n is 0.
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
// Local reference frames: PushLocalFrame keeps the enclosing frame's start in the first word of
// a marker entry (entries made by JniNewLocalRef hold 0 there); PopLocalFrame drops every
// reference above that entry and answers the result as a reference of the enclosing frame.
int32_t JNICALL PushLocalFrame(JEnv* e, int32_t capacity) {
    // The capacity is tested for its sign and not used further, as the table grows when references
    // are made.
    if (capacity < 0) return -1;
    Handle* none = nullptr;
    uint32_t saved = e->frameStart;
    uint32_t r = JniNewLocalRef(e, reinterpret_cast<Handle*>(&none), 0);  // a non-null entry
    if (!r) {
        SignalException(owner(e), "java/lang/OutOfMemoryError", nullptr);
        return -1;
    }
    // Stored plus one, so that a saved start of 0 still marks the entry. With frameStart 0 and top
    // 3 the marker is entry 3 holding 1, and the new frame starts at 4; popping brings back 0 and
    // 3.
    e->localRefs[2 * (r - 1)] = saved + 1;
    e->localRefs[2 * (r - 1) + 1] = 0;
    e->frameStart = e->top;
    return 0;
}
jref JNICALL PopLocalFrame(JEnv* e, jref result) {
    // Resolved first, because the entry behind result may be dropped with the frame and then
    // overwritten by the new reference.
    Handle* h = deref(e, result);
    uint32_t start = e->frameStart;
    if (start == 0 || !e->localRefs || e->localRefs[2 * (start - 1)] == 0)
        return local(e, h);  // no frame pushed by PushLocalFrame: nothing to pop
    e->frameStart = e->localRefs[2 * (start - 1)] - 1;
    e->top = start - 1;
    return local(e, h);
}

// Method identifiers are method records. GetMethodID and GetStaticMethodID initialise the class.
Method* lookupMethod(JEnv* e, jref c, const char* name, const char* sig, bool wantStatic) {
    ClassH* cls = deref(e, c);
    if (!cls || !name || !sig) {
        SignalException(owner(e), "java/lang/NullPointerException", nullptr);
        return nullptr;
    }
    // On failure the exception from the class initialiser stays pending and no identifier is
    // given.
    if (!InitializeClass(owner(e), cls)) return nullptr;
    Method* m = FindMethod(cls, name, sig);
    // Finds a method that a class, for example an abstract one, has from an interface without
    // declaring it.
    if (!m) m = FindMethodInInterfaces(cls, name, sig);
    // A static method asked for through GetMethodID, or the reverse, is reported like a missing
    // one.
    if (!m || bool(m->access & VM_ACC_STATIC) != wantStatic) {
        SignalException(owner(e), "java/lang/NoSuchMethodError", name);
        return nullptr;
    }
    return m;
}
Method* JNICALL GetMethodID(JEnv* e, jref c, const char* name, const char* sig) {
    return lookupMethod(e, c, name, sig, false);
}
Method* JNICALL GetStaticMethodID(JEnv* e, jref c, const char* name, const char* sig) {
    return lookupMethod(e, c, name, sig, true);
}

// The arguments of a Call<Type>Method function, from a va_list (the ... and V forms: smaller
// ints promoted to int, float to double) or from an array of 8-byte jvalues (the A form).
struct CallArgs {
    // A pointer, so that successive reads advance one and the same va_list. Either list or values
    // is set; a null list selects the array.
    va_list* list;
    const uint64_t* values;

    // Appends one argument in the form the Java stack uses, low word first: the long
    // 0x0000000100000002 gives 2, then 1. Small types are cut to their width and widened again, so
    // a byte 0xFF becomes 0xFFFFFFFF and a char 0xFFFF stays 65535. References become handles
    // here; callJava passes 'L' for arrays too.
    void read(JEnv* e, char c, std::vector<uint32_t>& words) {
        if (list) {
            switch (c) {
                case 'J': {
                    uint64_t v = va_arg(*list, uint64_t);
                    words.push_back(uint32_t(v));
                    words.push_back(uint32_t(v >> 32));
                    return;
                }
                case 'D': {
                    double d = va_arg(*list, double);
                    uint64_t v;
                    std::memcpy(&v, &d, 8);
                    words.push_back(uint32_t(v));
                    words.push_back(uint32_t(v >> 32));
                    return;
                }
                case 'F': {
                    // Must be fetched as a double, because C promotes a float passed through
                    // variable arguments; fetching 4 bytes would put the later arguments out of
                    // step.
                    float f = float(va_arg(*list, double));
                    uint32_t v;
                    std::memcpy(&v, &f, 4);
                    words.push_back(v);
                    return;
                }
                case 'L':
                    words.push_back(reinterpret_cast<uint32_t>(deref(e, va_arg(*list, jref))));
                    return;
                case 'Z':
                    words.push_back(uint32_t(va_arg(*list, int) & 0xFF));
                    return;
                case 'B':
                    words.push_back(uint32_t(int32_t(int8_t(va_arg(*list, int)))));
                    return;
                case 'C':
                    words.push_back(uint32_t(va_arg(*list, int) & 0xFFFF));
                    return;
                case 'S':
                    words.push_back(uint32_t(int32_t(int16_t(va_arg(*list, int)))));
                    return;
                default:
                    words.push_back(uint32_t(va_arg(*list, int)));
                    return;
            }
        }
        // An element takes 8 bytes whatever its type, so the pointer moves by one for each
        // argument.
        uint64_t v = *values++;
        switch (c) {
            case 'J':
            case 'D':
                words.push_back(uint32_t(v));
                words.push_back(uint32_t(v >> 32));
                return;
            case 'L':
                words.push_back(reinterpret_cast<uint32_t>(deref(e, uint32_t(v))));
                return;
            case 'Z':
                words.push_back(uint32_t(v & 0xFF));
                return;
            case 'B':
                words.push_back(uint32_t(int32_t(int8_t(v))));
                return;
            case 'C':
                words.push_back(uint32_t(v & 0xFFFF));
                return;
            case 'S':
                words.push_back(uint32_t(int32_t(int16_t(v))));
                return;
            // Covers int and float alike: a float's bits are the low 32 of its jvalue, with no
            // promotion to undo.
            default:
                words.push_back(uint32_t(v));
                return;
        }
    }
};

// Virtual looks for the receiver's own version of the method; Nonvirtual runs the given one but
// still needs a receiver; Static has none.
enum class Dispatch { Virtual, Nonvirtual, Static };

// Calls the method with the receiver (none for static methods) and the arguments; the result
// words (low first) go to result. Answers false with an exception pending.
bool callJava(JEnv* e, Dispatch how, jref obj, Method* m, CallArgs args, uint32_t* result) {
    // Cleared first, so that after a failed call resultAs gives zero or a null reference.
    result[0] = result[1] = 0;
    Env* env = owner(e);
    if (!m) {
        SignalException(env, "java/lang/NullPointerException", nullptr);
        return false;
    }
    std::vector<uint32_t> words;
    if (how != Dispatch::Static) {
        Handle* receiver = deref(e, obj);
        if (!receiver) {
            SignalException(env, "java/lang/NullPointerException", nullptr);
            return false;
        }
        words.push_back(reinterpret_cast<uint32_t>(receiver));
        if (how == Dispatch::Virtual) {
            // Null means that the receiver does not implement the method's interface; the
            // exception is already pending.
            m = VirtualTarget(receiver, m);
            if (!m) return false;
        }
    }
    const char* p = m->signature + 1;
    while (*p && *p != ')') {
        char c = *p;
        if (c == '[' || c == 'L') {
            while (*p == '[') ++p;
            if (*p == 'L') p = std::strchr(p, ';');
            c = 'L';
        }
        args.read(e, c, words);
        ++p;
    }
    // Catches a method called through the wrong family: a static (I)V has one argument word, but a
    // virtual call gathers two with the receiver.
    if (words.size() != m->argWords) {
        SignalException(env, "java/lang/IllegalArgumentException", "argument words");
        return false;
    }
    VmFrame* f = env->currentFrame;
    VmStackChunk* chunk = f->chunk;
    // CallMethod writes the words at operandTop before PushFrame can test for space, so the room
    // is tested here. A frame without a chunk skips the test.
    if (chunk && f->operandTop + words.size() + VM_FRAME_HEADER_WORDS > chunk->end) {
        SignalException(env, "java/lang/StackOverflowError", nullptr);
        return false;
    }
    return CallMethod(env, m, words.data(), result);
}

// The words {2, 1} become 0x0000000100000002, copied bit by bit into a long or double. jref is
// plain uint32_t, and the type test can single it out because the other result types in makeTable
// are signed, narrower, 8 bytes wide or float.
template <class R>
R resultAs(JEnv* e, const uint32_t* r) {
    if constexpr (std::is_same_v<R, jref>) {
        return local(e, reinterpret_cast<Handle*>(r[0]));
    } else if constexpr (sizeof(R) == 8) {
        uint64_t v = uint64_t(r[1]) << 32 | r[0];
        R out;
        std::memcpy(&out, &v, 8);
        return out;
    } else if constexpr (std::is_same_v<R, float>) {
        float out;
        std::memcpy(&out, r, 4);
        return out;
    } else {
        return R(r[0]);
    }
}

// One family: Call<Type>Method, Call<Type>MethodV, Call<Type>MethodA for each dispatch. The
// plain forms take C variable arguments and so use the C calling convention.
template <class R>
struct Calls {
    static R JNICALL virtualV(JEnv* e, jref o, Method* m, va_list ap) {
        // callJava's answer is not looked at: after a failure r holds zeros, and the native caller
        // learns of it from the pending exception.
        uint32_t r[2];
        callJava(e, Dispatch::Virtual, o, m, {&ap, nullptr}, r);
        return resultAs<R>(e, r);
    }
    static R JNICALL virtualA(JEnv* e, jref o, Method* m, const uint64_t* v) {
        uint32_t r[2];
        callJava(e, Dispatch::Virtual, o, m, {nullptr, v}, r);
        return resultAs<R>(e, r);
    }
    // Without JNICALL, since in a function with variable arguments the caller alone knows how many
    // bytes to take off the stack.
    static R virtualDots(JEnv* e, jref o, Method* m, ...) {
        va_list ap;
        va_start(ap, m);
        uint32_t r[2];
        callJava(e, Dispatch::Virtual, o, m, {&ap, nullptr}, r);
        va_end(ap);
        return resultAs<R>(e, r);
    }
    // The class reference is ignored, as the method record already settles which code runs.
    static R JNICALL nonvirtualV(JEnv* e, jref o, jref, Method* m, va_list ap) {
        uint32_t r[2];
        callJava(e, Dispatch::Nonvirtual, o, m, {&ap, nullptr}, r);
        return resultAs<R>(e, r);
    }
    static R JNICALL nonvirtualA(JEnv* e, jref o, jref, Method* m, const uint64_t* v) {
        uint32_t r[2];
        callJava(e, Dispatch::Nonvirtual, o, m, {nullptr, v}, r);
        return resultAs<R>(e, r);
    }
    static R nonvirtualDots(JEnv* e, jref o, jref, Method* m, ...) {
        va_list ap;
        va_start(ap, m);
        uint32_t r[2];
        callJava(e, Dispatch::Nonvirtual, o, m, {&ap, nullptr}, r);
        va_end(ap);
        return resultAs<R>(e, r);
    }
    static R JNICALL staticV(JEnv* e, jref, Method* m, va_list ap) {
        uint32_t r[2];
        callJava(e, Dispatch::Static, 0, m, {&ap, nullptr}, r);
        return resultAs<R>(e, r);
    }
    static R JNICALL staticA(JEnv* e, jref, Method* m, const uint64_t* v) {
        uint32_t r[2];
        callJava(e, Dispatch::Static, 0, m, {nullptr, v}, r);
        return resultAs<R>(e, r);
    }
    static R staticDots(JEnv* e, jref, Method* m, ...) {
        va_list ap;
        va_start(ap, m);
        uint32_t r[2];
        callJava(e, Dispatch::Static, 0, m, {&ap, nullptr}, r);
        va_end(ap);
        return resultAs<R>(e, r);
    }
};

// Lets the Calls template serve void methods. Its code needs a type with a size and a value to
// return, which void itself does not offer.
struct Void {};
template <>
Void resultAs<Void>(JEnv*, const uint32_t*) {
    return {};
}
// Void results: the same functions with no answer.
struct VoidCalls {
    static void JNICALL virtualV(JEnv* e, jref o, Method* m, va_list ap) {
        Calls<Void>::virtualV(e, o, m, ap);
    }
    static void JNICALL virtualA(JEnv* e, jref o, Method* m, const uint64_t* v) {
        Calls<Void>::virtualA(e, o, m, v);
    }
    static void virtualDots(JEnv* e, jref o, Method* m, ...) {
        va_list ap;
        va_start(ap, m);
        // Variable arguments cannot be handed to another function of that kind, so the va_list
        // goes to the V form.
        Calls<Void>::virtualV(e, o, m, ap);
        va_end(ap);
    }
    static void JNICALL nonvirtualV(JEnv* e, jref o, jref c, Method* m, va_list ap) {
        Calls<Void>::nonvirtualV(e, o, c, m, ap);
    }
    static void JNICALL nonvirtualA(JEnv* e, jref o, jref c, Method* m, const uint64_t* v) {
        Calls<Void>::nonvirtualA(e, o, c, m, v);
    }
    static void nonvirtualDots(JEnv* e, jref o, jref c, Method* m, ...) {
        va_list ap;
        va_start(ap, m);
        Calls<Void>::nonvirtualV(e, o, c, m, ap);
        va_end(ap);
    }
    static void JNICALL staticV(JEnv* e, jref c, Method* m, va_list ap) {
        Calls<Void>::staticV(e, c, m, ap);
    }
    static void JNICALL staticA(JEnv* e, jref c, Method* m, const uint64_t* v) {
        Calls<Void>::staticA(e, c, m, v);
    }
    static void staticDots(JEnv* e, jref c, Method* m, ...) {
        va_list ap;
        va_start(ap, m);
        Calls<Void>::staticV(e, c, m, ap);
        va_end(ap);
    }
};

int32_t JNICALL MonitorEnterJ(JEnv* e, jref o) {
    vm::MonitorEnter(deref(e, o));
    return 0;
}
int32_t JNICALL MonitorExitJ(JEnv* e, jref o) {
    // The answer -1 comes from a failed release; entering has no such answer and gives 0.
    return vm::MonitorExit(owner(e), deref(e, o)) ? 0 : -1;
}

constexpr int tableSize = 220;
// Fills the slots from 4 on with unsupported functions, each knowing its own index, so a call to a
// slot that makeTable does not set ends with the function's name. The first four are reserved and
// stay null.
struct Table {
    const void* f[tableSize];
    Table() : f() { fill(std::make_index_sequence<tableSize>()); }
    template <size_t... I>
    void fill(std::index_sequence<I...>) {
        ((f[I] = I < 4 ? nullptr : reinterpret_cast<const void*>(&unsupported<int(I)>)), ...);
    }
};

Table makeTable() {
    Table t;
    // The slot numbers are positions fixed by the JNI standard and compiled into native code, so a
    // function moved to another number would be called with the wrong arguments. The cast drops
    // the function's type, and nothing checks it against the slot.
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
    set(19, PushLocalFrame);
    set(20, PopLocalFrame);
    set(21, NewGlobalRef);
    set(22, DeleteGlobalRef);
    set(23, DeleteLocalRef);
    set(24, IsSameObject);
    set(31, GetObjectClass);
    set(32, IsInstanceOfJ);
    set(33, GetMethodID);
    set(113, GetStaticMethodID);
    // type is a position in typeNames. For Int, 5, the slots are 49 to 51 for virtual, 79 to 81
    // for nonvirtual and 129 to 131 for static calls.
    auto family = [&](int type, auto calls) {
        using C = decltype(calls);
        set(34 + 3 * type, C::virtualDots);
        set(35 + 3 * type, C::virtualV);
        set(36 + 3 * type, C::virtualA);
        set(64 + 3 * type, C::nonvirtualDots);
        set(65 + 3 * type, C::nonvirtualV);
        set(66 + 3 * type, C::nonvirtualA);
        set(114 + 3 * type, C::staticDots);
        set(115 + 3 * type, C::staticV);
        set(116 + 3 * type, C::staticA);
    };
    family(0, Calls<jref>());
    family(1, Calls<uint8_t>());
    family(2, Calls<int8_t>());
    family(3, Calls<uint16_t>());
    family(4, Calls<int16_t>());
    family(5, Calls<int32_t>());
    family(6, Calls<int64_t>());
    family(7, Calls<float>());
    family(8, Calls<double>());
    // The wrapper and not Calls<Void>, so that these slots hold functions that really return void.
    family(9, VoidCalls());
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
    // One function fits all eight slots of a group, because a buffer pointer is passed alike
    // whatever it points to.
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

// Answers the index plus one, so that 0 can stand for null; 0 also comes back when the table
// cannot grow. Capacity counts entries of 8 bytes and goes 32, 64, 128. Growing may move the
// table, so callers keep numbers and not addresses.
uint32_t JniNewLocalRef(VmJniEnv* jni, Handle* h, int) {
    if (!h) return 0;
    if (!jni->localRefs) jni->capacity = 0;  // the JIT frees an emptied table
    if (jni->top >= jni->capacity) {
        uint32_t capacity = jni->capacity ? jni->capacity * 2 : 32;
        // Kept apart from localRefs until it has succeeded: when realloc fails, the old table and
        // its references remain in use.
        auto* grown = static_cast<uint32_t*>(std::realloc(jni->localRefs, capacity * 8));
        if (!grown) return 0;
        jni->localRefs = grown;
        jni->capacity = capacity;
    }
    uint32_t r = jni->top++;
    // The slot may still hold the marker of a dropped frame, which PopLocalFrame would take for a
    // pushed one, so the word is cleared.
    jni->localRefs[2 * r] = 0;
    jni->localRefs[2 * r + 1] = reinterpret_cast<uint32_t>(h);
    return r + 1;
}

// Reference 3 reads word 2 * (3 - 1) + 1 = 5 of localRefs, and -3 reads word 5 of gJniGlobalRefs.
// The number must be one that was given out, as it is not compared with top or globalCount. A
// deleted reference that still has its slot gives null.
Handle* JniDeref(VmJniEnv* jni, uint32_t ref) {
    int32_t r = int32_t(ref);
    if (r > 0) return reinterpret_cast<Handle*>(jni->localRefs[2 * (r - 1) + 1]);
    if (r < 0) return reinterpret_cast<Handle*>(gJniGlobalRefs[2 * (-r - 1) + 1]);
    return nullptr;
}

}  // namespace vm
