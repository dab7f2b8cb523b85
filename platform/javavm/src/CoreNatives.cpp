// Stub-style natives of the core library (java.lang and java.io classes of platform/javavm/java).
#include "CoreNatives.h"

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Vm.h"

namespace vm {

namespace {
using Args = uint32_t*;

inline Handle* ref(uint32_t w) {
    return reinterpret_cast<Handle*>(w);
}
inline uint32_t word(const void* p) {
    return reinterpret_cast<uint32_t>(p);
}
// A double takes two words, low half first: 1.0 arrives as p[0] = 0 and p[1] = 0x3FF00000.
inline double argD(const uint32_t* p) {
    uint64_t b = uint64_t(p[1]) << 32 | p[0];
    double d;
    std::memcpy(&d, &b, 8);
    return d;
}
// Writes the result over the arguments and returns the address just past it, which is how a native
// tells how many result words it leaves: two here and in retJ, one in ret1, none when a comes back
// unchanged.
inline Args retD(Args a, double d) {
    uint64_t b;
    std::memcpy(&b, &d, 8);
    a[0] = uint32_t(b);
    a[1] = uint32_t(b >> 32);
    return a + 2;
}
inline Args retJ(Args a, int64_t v) {
    a[0] = uint32_t(uint64_t(v));
    a[1] = uint32_t(uint64_t(v) >> 32);
    return a + 2;
}
inline Args ret1(Args a, uint32_t v) {
    a[0] = v;
    return a + 1;
}

// On false a NullPointerException is pending, and the caller must return a at once without a
// result.
bool nullCheck(Env* env, uint32_t w) {
    if (w) return true;
    SignalException(env, "java/lang/NullPointerException", nullptr);
    return false;
}

// java.lang.Object
Args Object_getClass(Args a, Env*) {
    return ret1(a, word(ClassOf(ref(a[0]))));
}
// The hash is the handle's address without its low three bits, worked out as in
// System_identityHashCode, so the two agree for an object: 0x1000 gives 0x200.
Args Object_hashCode(Args a, Env*) {
    return ret1(a, a[0] >> 3);
}
Args Object_clone(Args a, Env* env) {
    Handle* h = ref(a[0]);
    Handle* copy;
    if (isArray(h)) {
        copy = NewArray(env, arrayType(h), arrayLength(h));
        if (!copy) return a;
        // An array of references keeps its element class in one extra word after the last element,
        // and the copy needs that word too: 3 references take 3 * 4 + 4 = 16 bytes.
        // System_arraycopy reads it for its type check.
        uint32_t bytes =
            arrayLength(h) * ElementSize(arrayType(h)) + (arrayType(h) == VM_T_CLASS ? 4 : 0);
        std::memcpy(copy->data, h->data, bytes);
    } else {
        ClassH* cls = ClassOf(h);
        if (!IsAssignable(cls, gCloneableClass)) {
            SignalException(env, "java/lang/CloneNotSupportedException",
                            ExternalName(rec(cls)->name).c_str());
            return a;
        }
        copy = NewObject(env, cls);
        if (!copy) return a;
        // The copy is shallow: references in the instance words still point to the same objects.
        std::memcpy(copy->data, h->data, rec(cls)->instanceSize);
    }
    return ret1(a, word(copy));
}
Args Object_wait(Args a, Env* env) {
    int64_t ms = int64_t(uint64_t(a[2]) << 32 | a[1]);
    if (ms < 0) {
        SignalException(env, "java/lang/IllegalArgumentException", "timeout value is negative");
        return a;
    }
    MonitorWait(env, ref(a[0]), ms);
    return a;
}
Args Object_notify(Args a, Env* env) {
    MonitorNotify(env, ref(a[0]), false);
    return a;
}
Args Object_notifyAll(Args a, Env* env) {
    MonitorNotify(env, ref(a[0]), true);
    return a;
}

// java.lang.Class
Args Class_getName(Args a, Env* env) {
    std::string name = ExternalName(rec(ref(a[0]))->name);
    return ret1(a, word(NewStringUtf8(env, name.data(), name.size())));
}
Args Class_forName(Args a, Env* env) {
    if (!nullCheck(env, a[0])) return a;
    std::string name = StringToUtf8(ref(a[0]));
    for (char& c : name)
        if (c == '.') c = '/';
    ClassH* cls = name.find('/') == 0 ? nullptr : FindClass(env, name.c_str());
    if (!cls) {
        // Whatever FindClass left pending is cleared first, so that the caller sees
        // ClassNotFoundException with the name as it was passed in, dots included.
        TakeException(env);
        SignalException(env, "java/lang/ClassNotFoundException", StringToUtf8(ref(a[0])).c_str());
        return a;
    }
    if (!InitializeClass(env, cls)) return a;
    return ret1(a, word(cls));
}
Args Class_getSuperclass(Args a, Env*) {
    VmClassRecord* r = rec(ref(a[0]));
    return ret1(a, (r->access & VM_ACC_INTERFACE) ? 0 : word(r->super));
}
Args Class_isInterface(Args a, Env*) {
    return ret1(a, (rec(ref(a[0]))->access & VM_ACC_INTERFACE) ? 1 : 0);
}
Args Class_isArray(Args a, Env*) {
    return ret1(a, rec(ref(a[0]))->name[0] == '[' ? 1 : 0);
}
Args Class_isInstance(Args a, Env*) {
    // The class is a[0] and the object a[1]; a null object gives 0 without an exception.
    return ret1(a, a[1] && IsInstanceOf(ref(a[1]), ref(a[0])) ? 1 : 0);
}
Args Class_isAssignableFrom(Args a, Env* env) {
    if (!nullCheck(env, a[1])) return a;
    return ret1(a, IsAssignable(ref(a[1]), ref(a[0])) ? 1 : 0);
}

// java.lang.String
Args String_intern(Args a, Env* env) {
    return ret1(a, word(InternString(env, ref(a[0]))));
}

// java.lang.System
Args System_arraycopy(Args a, Env* env) {
    Handle* src = ref(a[0]);
    int32_t sp = int32_t(a[1]);
    Handle* dst = ref(a[2]);
    int32_t dp = int32_t(a[3]);
    int32_t n = int32_t(a[4]);
    if (!src || !dst) {
        SignalException(env, "java/lang/NullPointerException", nullptr);
        return a;
    }
    if (!isArray(src) || !isArray(dst) || arrayType(src) != arrayType(dst)) {
        SignalException(env, "java/lang/ArrayStoreException", nullptr);
        return a;
    }
    // The sums are made unsigned after the sign tests: two values up to 0x7FFFFFFF add up to at
    // most 0xFFFFFFFE, so they cannot wrap and slip under the array length.
    if (sp < 0 || dp < 0 || n < 0 || uint32_t(sp) + uint32_t(n) > arrayLength(src) ||
        uint32_t(dp) + uint32_t(n) > arrayLength(dst)) {
        SignalException(env, "java/lang/ArrayIndexOutOfBoundsException", nullptr);
        return a;
    }
    uint32_t size = ElementSize(arrayType(src));
    if (arrayType(src) == VM_T_CLASS) {
        ClassH* de = reinterpret_cast<ClassH*>(elements<uint32_t>(dst)[arrayLength(dst)]);
        ClassH* se = reinterpret_cast<ClassH*>(elements<uint32_t>(src)[arrayLength(src)]);
        // Elements need a check one by one only when the source's element class does not already
        // fit the target's. Copying String[] to Object[] goes straight to memmove; Object[] to
        // String[] goes through the loop.
        if (de != se && de != gObjectClass && !IsAssignable(se, de)) {
            // Elements stored before a misfit stay in the target, as Java defines for arraycopy.
            // Overlap cannot occur here, because arrays with different element classes are
            // different arrays.
            for (int32_t i = 0; i < n; ++i) {
                Handle* v = elements<Handle*>(src)[sp + i];
                if (v && !IsInstanceOf(v, de)) {
                    SignalException(env, "java/lang/ArrayStoreException", nullptr);
                    return a;
                }
                elements<Handle*>(dst)[dp + i] = v;
            }
            return a;
        }
    }
    // Source and target may be the same array with overlapping ranges, which memcpy would not
    // allow.
    std::memmove(static_cast<char*>(dst->data) + dp * size,
                 static_cast<char*>(src->data) + sp * size, size_t(n) * size);
    return a;
}
Args System_currentTimeMillis(Args a, Env*) {
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    uint64_t t = uint64_t(ft.dwHighDateTime) << 32 | ft.dwLowDateTime;
    // FILETIME counts units of 100 nanoseconds from 1601; the constant is the distance to 1970,
    // and 10000 units make a millisecond. A count 25000 past the constant gives 2.
    return retJ(a, int64_t((t - 116444736000000000ull) / 10000));
}
Args System_identityHashCode(Args a, Env*) {
    return ret1(a, a[0] >> 3);
}
Args System_exit(Args a, Env*) {
    ExitProcess(a[0]);
    return a;
}
Args System_loadLibrary(Args a, Env* env) {
    if (!nullCheck(env, a[0])) return a;
    std::string name = StringToUtf8(ref(a[0]));
    if (!LoadNativeLibrary(name))
        SignalException(env, "java/lang/UnsatisfiedLinkError",
                        ("no " + name + " in java.library.path").c_str());
    return a;
}
Args System_getenv(Args a, Env* env) {
    if (!nullCheck(env, a[0])) return a;
    const char* v = std::getenv(StringToUtf8(ref(a[0])).c_str());
    return ret1(a, v ? word(NewStringUtf8(env, v, std::strlen(v))) : 0);
}

// java.io.FileOutputStream
Args FileOutputStream_writeBytes(Args a, Env* env) {
    Handle* b = ref(a[1]);
    int32_t off = int32_t(a[2]), len = int32_t(a[3]);
    if (!nullCheck(env, a[1])) return a;
    if (off < 0 || len < 0 || uint32_t(off) + uint32_t(len) > arrayLength(b)) {
        SignalException(env, "java/lang/IndexOutOfBoundsException", nullptr);
        return a;
    }
    // A first argument of 2 selects the error stream, any other value standard output.
    WriteStdStream(a[0] == 2 ? 2 : 1, elements<char>(b) + off, size_t(len));
    return a;
}

// java.lang.Math: the C library's functions, as compiled code calls them.
#define MATH1(fn)                      \
    Args Math_##fn(Args a, Env*) {     \
        return retD(a, ::fn(argD(a))); \
    }
MATH1(sin)
MATH1(cos)
MATH1(tan)
MATH1(asin)
MATH1(acos)
MATH1(atan)
MATH1(exp)
MATH1(log)
MATH1(sqrt)
MATH1(ceil)
MATH1(floor)
Args Math_atan2(Args a, Env*) {
    return retD(a, ::atan2(argD(a), argD(a + 2)));
}
Args Math_pow(Args a, Env*) {
    return retD(a, ::pow(argD(a), argD(a + 2)));
}
// The quotient is rounded to the nearest integer, unlike with fmod: 5 and 3 give -1, because 5/3
// rounds to 2.
Args Math_IEEEremainder(Args a, Env*) {
    return retD(a, ::remainder(argD(a), argD(a + 2)));
}
Args Math_rint(Args a, Env*) {
    // In the default rounding mode ties go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
    return retD(a, ::nearbyint(argD(a)));
}

// java.lang.Float and java.lang.Double
std::string javaFloatText(double d, bool single) {
    // NaN is the only value that differs from itself. These special cases must go first, since the
    // digit work below needs a finite number other than zero.
    if (d != d) return "NaN";
    if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
    if (d == 0) return std::signbit(d) ? "-0.0" : "0.0";
    char buf[40];
    // Looks for the fewest digits that read back as the same value, from 1 up to 17, which is
    // enough for any double. A float is compared as a float, so 0.1f gives 0.1 instead of the
    // longer digits of its widened value.
    for (int p = 0; p < 17; ++p) {
        std::snprintf(buf, sizeof buf, "%.*e", p, d);
        if (single ? std::strtof(buf, nullptr) == float(d) : std::strtod(buf, nullptr) == d) break;
    }
    std::string s = buf, out;
    if (s[0] == '-') {
        out = "-";
        s.erase(0, 1);
    }
    size_t e = s.find('e');
    // The value is now its digits, with a point after the first, times ten to the power exp:
    // 1234.5 was printed as 1.2345e+03, so digits becomes 12345 and exp is 3.
    int exp = std::atoi(s.c_str() + e + 1);
    std::string digits;
    for (size_t i = 0; i < e; ++i)
        if (s[i] != '.') digits += s[i];
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    double m = std::fabs(d);
    if (m >= 1e-3 && m < 1e7) {
        if (exp >= 0) {
            while (int(digits.size()) <= exp) digits += '0';
            // The padding has made digits at least exp + 1 long, so both substr calls stay in
            // range. For 100, digits 1 and exp 2 are padded to 100, the fraction is empty and the
            // text is 100.0.
            std::string frac = digits.substr(exp + 1);
            out += digits.substr(0, exp + 1) + "." + (frac.empty() ? "0" : frac);
        } else {
            // For 0.00123 exp is -3, so two zeros go before 123.
            out += "0." + std::string(-exp - 1, '0') + digits;
        }
    } else {
        out += digits.substr(0, 1) + "." + (digits.size() > 1 ? digits.substr(1) : "0") + "E" +
               std::to_string(exp);
    }
    return out;
}
Args Float_floatToIntBits(Args a, Env*) {
    uint32_t w = a[0];
    // An exponent of all ones with a nonzero fraction is a NaN, and each NaN becomes the one
    // canonical pattern: 0x7F800001 turns into 0x7FC00000, while infinity, 0x7F800000, stays.
    if ((w & 0x7F800000) == 0x7F800000 && (w & 0x007FFFFF)) w = 0x7FC00000;
    return ret1(a, w);
}
Args Float_floatToRawIntBits(Args a, Env*) {
    // The argument word already holds the result's bits, so it only has to be counted as the
    // result.
    return a + 1;
}
Args Float_intBitsToFloat(Args a, Env*) {
    return a + 1;
}
Args Float_toString(Args a, Env* env) {
    float f;
    std::memcpy(&f, a, 4);
    std::string s = javaFloatText(f, true);
    return ret1(a, word(NewStringUtf8(env, s.data(), s.size())));
}
Args Double_doubleToLongBits(Args a, Env*) {
    uint64_t b = uint64_t(a[1]) << 32 | a[0];
    if ((b & 0x7FF0000000000000ull) == 0x7FF0000000000000ull && (b & 0x000FFFFFFFFFFFFFull))
        b = 0x7FF8000000000000ull;
    return retJ(a, int64_t(b));
}
Args Double_doubleToRawLongBits(Args a, Env*) {
    return a + 2;
}
Args Double_longBitsToDouble(Args a, Env*) {
    return a + 2;
}
Args Double_toString(Args a, Env* env) {
    std::string s = javaFloatText(argD(a), false);
    return ret1(a, word(NewStringUtf8(env, s.data(), s.size())));
}
Args Double_parseDouble(Args a, Env* env) {
    if (!nullCheck(env, a[0])) return a;
    std::string s = StringToUtf8(ref(a[0]));
    size_t b = s.find_first_not_of(" \t\n\r"), e = s.find_last_not_of(" \t\n\r");
    s = b == std::string::npos ? "" : s.substr(b, e - b + 1);
    // One Java type suffix is allowed, so 1.5f reads as 1.5, but 1.5ff leaves an f at which strtod
    // stops, and is refused.
    if (!s.empty() && (s.back() == 'd' || s.back() == 'D' || s.back() == 'f' || s.back() == 'F'))
        s.pop_back();
    char* end = nullptr;
    // strtod would also take hexadecimal text and spellings such as inf or nan. Those are kept out
    // by this flag and the iInN test, so the exact Java names must be matched before that test.
    bool hex = s.find_first_of("xX") != std::string::npos;
    // end stays null when strtod is not called, so the tests for empty and hexadecimal text must
    // come before *end below.
    double d = s.empty() || hex ? 0 : std::strtod(s.c_str(), &end);
    if (s == "NaN" || s == "+NaN" || s == "-NaN")
        d = NAN;
    else if (s == "Infinity" || s == "+Infinity")
        d = INFINITY;
    else if (s == "-Infinity")
        d = -INFINITY;
    else if (s.empty() || hex || *end || s.find_first_of("iInN") != std::string::npos) {
        SignalException(env, "java/lang/NumberFormatException",
                        ("For input string: \"" + s + "\"").c_str());
        return a;
    }
    return retD(a, d);
}

// java.lang.Thread
Args Thread_currentThread(Args a, Env* env) {
    return ret1(a, word(env->thread));
}
Args Thread_start0(Args a, Env* env) {
    StartJavaThread(env, ref(a[0]));
    return a;
}
Args Thread_sleep(Args a, Env* env) {
    int64_t ms = int64_t(uint64_t(a[1]) << 32 | a[0]);
    if (ms < 0) {
        SignalException(env, "java/lang/IllegalArgumentException", "timeout value is negative");
        return a;
    }
    // Capped because Sleep takes 32 bits: a plain cast would turn 4294967296 into 0, and
    // 0xFFFFFFFF would mean forever.
    Sleep(ms > 0x7FFFFFFF ? 0x7FFFFFFF : DWORD(ms));
    return a;
}
Args Thread_yield(Args a, Env*) {
    Sleep(0);
    return a;
}

// java.lang.Throwable
Args Throwable_fillInStackTrace(Args a, Env* env) {
    FillInStackTrace(env, ref(a[0]));
    return a + 1;
}
Args Throwable_printStackTrace0(Args a, Env* env) {
    PrintStackTrace(env, ref(a[0]));
    return a;
}

// java.lang.Compiler: the JIT's hooks when one is loaded.
template <int Entry, class Hook>
Hook hook() {
    // The link vector holds the address of a hook variable, not the hook itself, and it is read at
    // each call, so a hook set later is picked up. With a null hook the two compile calls give 0,
    // and enable and disable do nothing.
    return *static_cast<Hook*>(gLinkVector[Entry]);
}
Args Compiler_compileClass(Args a, Env*) {
    auto h = hook<VM_LINK_COMPILE_CLASS_HOOK, int (*)(ClassH*)>();
    return ret1(a, h && a[0] ? h(ref(a[0])) != 0 : 0);
}
Args Compiler_compileClasses(Args a, Env*) {
    auto h = hook<VM_LINK_COMPILE_CLASSES_HOOK, int (*)(Handle*)>();
    return ret1(a, h && a[0] ? h(ref(a[0])) != 0 : 0);
}
Args Compiler_enable(Args a, Env*) {
    if (auto h = hook<VM_LINK_ENABLE_COMPILER_HOOK, void (*)()>()) h();
    return a;
}
Args Compiler_disable(Args a, Env*) {
    if (auto h = hook<VM_LINK_DISABLE_COMPILER_HOOK, void (*)()>()) h();
    return a;
}

// Builds the lookup name and the function from the same two words: N(Object, wait) gives
// Java_java_lang_Object_wait_stub and Object_wait. The java_lang part is fixed, so a native of
// another package needs a written-out entry.
#define N(cls, name) \
    { "Java_java_lang_" #cls "_" #name "_stub", reinterpret_cast<void*>(cls##_##name) }
}  // namespace

const NativeEntry gCoreNatives[] = {
    N(Object, getClass),
    N(Object, hashCode),
    N(Object, clone),
    N(Object, wait),
    N(Object, notify),
    N(Object, notifyAll),
    N(Class, getName),
    N(Class, forName),
    N(Class, getSuperclass),
    N(Class, isInterface),
    N(Class, isArray),
    N(Class, isInstance),
    N(Class, isAssignableFrom),
    N(String, intern),
    N(System, arraycopy),
    N(System, currentTimeMillis),
    N(System, identityHashCode),
    N(System, exit),
    N(System, loadLibrary),
    N(System, getenv),
    N(Math, sin),
    N(Math, cos),
    N(Math, tan),
    N(Math, asin),
    N(Math, acos),
    N(Math, atan),
    N(Math, exp),
    N(Math, log),
    N(Math, sqrt),
    N(Math, ceil),
    N(Math, floor),
    N(Math, atan2),
    N(Math, pow),
    N(Math, IEEEremainder),
    N(Math, rint),
    N(Float, floatToIntBits),
    N(Float, floatToRawIntBits),
    N(Float, intBitsToFloat),
    N(Float, toString),
    N(Double, doubleToLongBits),
    N(Double, doubleToRawLongBits),
    N(Double, longBitsToDouble),
    N(Double, toString),
    N(Double, parseDouble),
    N(Thread, currentThread),
    N(Thread, start0),
    N(Thread, sleep),
    N(Thread, yield),
    N(Throwable, fillInStackTrace),
    N(Throwable, printStackTrace0),
    N(Compiler, compileClass),
    N(Compiler, compileClasses),
    N(Compiler, enable),
    N(Compiler, disable),
    {"Java_java_io_FileOutputStream_writeBytes_stub",
     reinterpret_cast<void*>(FileOutputStream_writeBytes)},
    {nullptr, nullptr},
};

}  // namespace vm
