// JCompSup.h: the run-time support routines that compiled code calls, and the table of their
// addresses through which the code generators reach them.
#pragma once

#include <cstdint>

namespace jit {

// Addresses of the support routines as the generators emit them. The Win32 library fills the
// table at start-up; elsewhere it holds distinct stand-in addresses so that the emitted calls can
// be read back.
struct JitSupportRoutines {
    uintptr_t compiledFrameHandler;
    uintptr_t longMul;
    uintptr_t longDiv;
    uintptr_t longRem;
    uintptr_t longShl;
    uintptr_t longShr;
    uintptr_t longUshr;
    uintptr_t floatToInt;
    uintptr_t doubleToInt;
    uintptr_t floatToLong;
    uintptr_t doubleToLong;
    uintptr_t floatRem;
    uintptr_t monitorEnter;
    uintptr_t monitorExit;
    uintptr_t throwHelper;
    uintptr_t throwNullPointer;
    uintptr_t throwIndexError;
    uintptr_t arrayStore;
    uintptr_t newObject;
    uintptr_t newObjectResolve;
    uintptr_t newArray;
    uintptr_t newObjectArray;
    uintptr_t newObjectArrayResolve;
    uintptr_t newMultiArray;
    uintptr_t newMultiArrayResolve;
    uintptr_t checkCast;
    uintptr_t instanceOf;
    uintptr_t interfaceCallStub;
    uintptr_t virtualMethodTableStub;
    uintptr_t arrayCopy;
    // The delay stubs of self-patching sites and the linkage errors of resolved members.
    uintptr_t fieldDelayStub;
    uintptr_t methodDelayStub;
    uintptr_t interfaceDelayStub;
    uintptr_t classDelayStub;
    uintptr_t throwMethodStaticError;
    uintptr_t throwFieldAccessError;
    // The C library's functions behind java/lang/Math, in the order of kMathLibraryNames.
    uintptr_t mathLibrary[13];
};
extern JitSupportRoutines gJitSupport;

// The java/lang/Math methods compiled as calls of the C library's function of the same name.
extern const char* const kMathLibraryNames[13];

// The JIT's own constant words: 0.0f, 1.0f, 2.0f, then 0.0 and 1.0 (low word first).
extern const uint32_t gJitFloatConstants[7];

}  // namespace jit

#ifdef _WIN32
// The routines themselves (stdcall: each removes its arguments; first argument nearest the
// return address). The long division and remainder routines are written in assembly so that the
// fault repair of compiled frames can rely on their layout.
extern "C" {
int64_t __stdcall LongMulHelper(uint32_t aLow, int32_t aHigh, uint32_t bLow, int32_t bHigh);
int64_t __stdcall LongDivHelper(int64_t dividend, int64_t divisor);
int64_t __stdcall LongRemHelper(int64_t dividend, int64_t divisor);
int64_t __stdcall LongShlHelper(uint32_t low, int32_t high, int32_t count);
int64_t __stdcall LongShrHelper(uint32_t low, int32_t high, int32_t count);
int64_t __stdcall LongUshrHelper(uint32_t low, int32_t high, int32_t count);
int32_t __stdcall FloatToIntHelper(float value);
int32_t __stdcall DoubleToIntHelper(double value);
int64_t __stdcall FloatToLongHelper(float value);
int64_t __stdcall DoubleToLongHelper(double value);
double __stdcall FloatRemHelper(double x, double y);
void __stdcall MonitorEnterHelper(void* object);
void __stdcall MonitorExitHelper(void* object, int32_t distance);
void __stdcall ThrowHelper(void* object);
}
#endif
