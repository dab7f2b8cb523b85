// JThrowSupport.h: raising Java exceptions from the run-time routines, delay stubs and entry stubs,
// and the virtual-machine frame that stands for a compiled caller while the VM works for it.
#pragma once

#include <javavm/VmRecords.h>

#include <cstdint>

// The return-address slot of the routine that uses it (files using it are built with frame
// pointers, so the word above the saved ebp is the return address).
#define JIT_RETURN_SLOT() (reinterpret_cast<void**>(__builtin_frame_address(0)) + 1)

namespace jit::rt {

constexpr uint32_t kJavaExceptionCode = 0xCAFEDEAD;

// Raises env's pending exception (the current env when null) as a Java exception of compiled code.
[[noreturn]] void ThrowPending(VmThreadEnv* env);
// A new exception object of the named class, not made pending.
VmObjectHandle* NewException(const char* name);
// Pushes a frame for the compiled method whose code holds the pc stored at pcSlot; words is the
// number of argument words pushed above that slot by the method's call in progress.
VmFrame* PushFrameFor(void** pcSlot, VmMethodRecord* method, uint32_t words, VmThreadEnv* env);
// Makes a new exception pending as thrown at the pc stored at pcSlot and raises it.
[[noreturn]] void ThrowAt(const char* name, const char* message, void** pcSlot, uint32_t words);
// The compiled method whose code holds the pc stored at pcSlot (asserted to exist).
VmMethodRecord* CompiledMethodAt(void** pcSlot);

// Copies text into a buffer of size bytes (size >= 1), cut to fit and always ended with a 0 byte.
void CopyCut(char* buffer, size_t size, const char* text);
// Appends text to the 0-ended contents of a buffer of size bytes, cut to fit.
void AppendCut(char* buffer, size_t size, const char* text);

}  // namespace jit::rt
