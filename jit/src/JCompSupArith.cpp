// JCompSupArith.cpp: the support routines of 64-bit arithmetic, float-to-integer conversion,
// floating remainder, monitors and throws that compiled code calls (stdcall, Win32).
#include <cmath>
#include <cstdint>
#include <cstring>

#include "JCompSup.h"
#include "JInterf.h"

namespace jit {

namespace {

// The address of a routine's own return-address slot: its frame pointer's word plus 4.
#define RETURN_SLOT() (static_cast<uint8_t*>(__builtin_frame_address(0)) + 4)

// Converts by Java's rules instead of the bare C++ cast, which is undefined for NaN and
// out-of-range values. kLimit is 2^31 for int32_t and 2^63 for int64_t, both exact as doubles, so
// values that reach the final cast fit T and are truncated towards zero: -2.9 gives -2.
template <typename T>
T ToInteger(double v) {
    constexpr double kLimit = static_cast<double>(UINT64_C(1) << (8 * sizeof(T) - 1));
    // NaN compares false with both limits below and would otherwise reach the cast.
    if (std::isnan(v)) return 0;
    // Saturates to the largest T. For int32_t, the complement of 1 << 31 keeps 0x7FFFFFFF in its
    // low 32 bits, so 3e9 gives 2147483647.
    if (v >= kLimit) return static_cast<T>(~(static_cast<uint64_t>(1) << (8 * sizeof(T) - 1)));
    if (v <= -kLimit) return static_cast<T>(static_cast<uint64_t>(1) << (8 * sizeof(T) - 1));
    return static_cast<T>(v);
}

void MonitorCall(int entry, VmObjectHandle* object) {
    LinkFunction<void (*)(VmObjectHandle*)>(entry)(object);
}

}  // namespace

}  // namespace jit

using namespace jit;

// LongDivHelper and LongRemHelper run the division on the x87 unit with divide-by-zero and
// invalid-operation faults unmasked; the faulting fwait lies within the first 40 (remainder: 92)
// bytes of each routine, with the return address at esp + 12, where the fault mapping of compiled
// frames looks for it.
asm(R"(
        .intel_syntax noprefix
        .text
        .globl  _LongDivHelper@16
_LongDivHelper@16:
        sub     esp, 12
        fnstcw  word ptr [esp]
        mov     dword ptr [esp+4], 0x1F7A
        fldcw   word ptr [esp+4]
        fild    qword ptr [esp+16]
        fild    qword ptr [esp+24]
        .byte   0xDE, 0xF9              /* fdivp st(1), st: dividend / divisor */
        fwait
        mov     dword ptr [esp+4], 0x1F7F
        fldcw   word ptr [esp+4]
        fistp   qword ptr [esp+4]
        fldcw   word ptr [esp]
        mov     eax, [esp+4]
        mov     edx, [esp+8]
        add     esp, 12
        ret     16

        .globl  _LongRemHelper@16
_LongRemHelper@16:
        sub     esp, 12
        fnstcw  word ptr [esp]
        mov     dword ptr [esp+4], 0x1F7A
        fldcw   word ptr [esp+4]
        mov     eax, [esp+24]
        or      eax, [esp+28]
        jnz     1f
        fild    qword ptr [esp+16]      /* a zero divisor: divide, so the x87 faults */
        fild    qword ptr [esp+24]
        .byte   0xDE, 0xF9
        fwait
1:      fild    qword ptr [esp+24]
        fild    qword ptr [esp+16]
2:      fprem
        fnstsw  ax
        test    ah, 4
        jnz     2b
        fstp    st(1)
        mov     dword ptr [esp+4], 0x1F7F
        fldcw   word ptr [esp+4]
        fistp   qword ptr [esp+4]
        fldcw   word ptr [esp]
        mov     eax, [esp+4]
        mov     edx, [esp+8]
        add     esp, 12
        ret     16
        .globl  _LongRemHelperEnd
_LongRemHelperEnd:
        .att_syntax prefix
)");

extern "C" {

// Multiplies as unsigned so that overflow wraps modulo 2^64; the low 64 bits are the same for
// signed operands. For example, -1 * 2 gives 0xFFFFFFFFFFFFFFFE, which is -2.
int64_t __stdcall LongMulHelper(uint32_t aLow, int32_t aHigh, uint32_t bLow, int32_t bHigh) {
    uint64_t a = (static_cast<uint64_t>(static_cast<uint32_t>(aHigh)) << 32) | aLow;
    uint64_t b = (static_cast<uint64_t>(static_cast<uint32_t>(bHigh)) << 32) | bLow;
    return static_cast<int64_t>(a * b);
}

// Only the low six bits of count are used, as Java requires: 65 shifts by 1 and -1 by 63. A C++
// shift by 64 or more would be undefined.
int64_t __stdcall LongShlHelper(uint32_t low, int32_t high, int32_t count) {
    uint64_t v = (static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) | low;
    return static_cast<int64_t>(v << (count & 63));
}

// The value is joined as unsigned, then shifted as signed so that the sign fills from the left: -8
// by 1 gives -4.
int64_t __stdcall LongShrHelper(uint32_t low, int32_t high, int32_t count) {
    int64_t v = static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) | low);
    return v >> (count & 63);
}

// Shifts an unsigned value, so zeros enter from the left: -1 by 60 gives 15.
int64_t __stdcall LongUshrHelper(uint32_t low, int32_t high, int32_t count) {
    uint64_t v = (static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) | low;
    return static_cast<int64_t>(v >> (count & 63));
}

// Widening float to double is exact, so the shared conversion sees the same value.
int32_t __stdcall FloatToIntHelper(float value) {
    return ToInteger<int32_t>(value);
}

int32_t __stdcall DoubleToIntHelper(double value) {
    return ToInteger<int32_t>(value);
}

int64_t __stdcall FloatToLongHelper(float value) {
    return ToInteger<int64_t>(value);
}

int64_t __stdcall DoubleToLongHelper(double value) {
    return ToInteger<int64_t>(value);
}

// The result takes the sign of the dividend x: -7 by 2 gives -1. A NaN divisor is handed back as
// it is, and a finite x with an infinite y is its own remainder.
double __stdcall FloatRemHelper(double x, double y) {
    if (std::isnan(y)) return y;
    if (std::isinf(y) && std::isfinite(x)) return x;
    double r = std::fmod(x, y);
    // Gives a zero or NaN result the sign of x, so -6 by 3 yields -0.0.
    if (r == 0 || std::isnan(r)) r = std::copysign(r, x);
    return r;
}

// Must stay out of line: RETURN_SLOT() has to find the return address into compiled code. The 1
// passed with it counts the argument words above that address.
__attribute__((noinline)) void __stdcall MonitorEnterHelper(void* object) {
    if (!object)
        ThrowFromCompiledCode(nullptr, "java/lang/NullPointerException", nullptr, RETURN_SLOT(), 1);
    MonitorCall(VM_LINK_MONITOR_ENTER, static_cast<VmObjectHandle*>(object));
}

// Takes two argument words, hence the 2 for the null case. A zero distance means there is no state
// word to update.
__attribute__((noinline)) void __stdcall MonitorExitHelper(void* object, int32_t distance) {
    if (!object)
        ThrowFromCompiledCode(nullptr, "java/lang/NullPointerException", nullptr, RETURN_SLOT(), 2);
    MonitorCall(VM_LINK_MONITOR_EXIT, static_cast<VmObjectHandle*>(object));
    VmThreadEnv* env = CurrentJavaEnv();
    // The exit call returns no status, so a failure shows only in exceptionKind. State -2 then
    // keeps CompiledFrameHandler from exiting the method's monitor a second time during unwinding.
    if (env->exceptionKind) {
        // The frame's state word lies at distance from the object argument's word.
        if (distance) *reinterpret_cast<int32_t*>(RETURN_SLOT() + 4 + distance) = -2;
        ThrowPendingException(env);
    }
}

__attribute__((noinline)) void __stdcall ThrowHelper(void* object) {
    if (!object)
        ThrowFromCompiledCode(nullptr, "java/lang/NullPointerException", nullptr, RETURN_SLOT(), 1);
    VmThreadEnv* env = CurrentJavaEnv();
    env->exception = static_cast<VmObjectHandle*>(object);
    // Kind 1 makes ThrowPendingException raise this very object; kind 2 would replace it with a
    // new StackOverflowError.
    env->exceptionKind = 1;
    ThrowPendingException(env);
}

}  // extern "C"
