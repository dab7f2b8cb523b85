// JEntryStubs.h: the entry stubs in the compiled-code slots of methods without compiled code,
// their choice, the native-interface transition and the lazy binding of natives.
#pragma once

#include <javavm/VmRecords.h>

#include <cstdint>

extern "C" {
// Entered like compiled code: edx the callee, ecx the calling compiled method, the return address
// and the argument words on the stack. Each removes the argument words.
void InterpretedEntryStub();
void StaticInterpretedEntryStub();
void StubNativeEntry();
void SyncStubNativeEntry();
void StaticSyncStubNativeEntry();
void JniNativeEntry();
void LazyNativeEntry();

// Calls a native-interface native for a compiled caller; answers its result's bits (low word
// first; a float or double as its bit pattern).
uint64_t __stdcall CallJniNative(VmMethodRecord* method, VmMethodRecord* caller, uint32_t* args,
                                 void** returnSlot);
// Binds a native at its first call from compiled code; answers its new compiled-code slot.
void* __cdecl LinkLazyNative(VmMethodRecord* method, void** returnSlot);
// Calls fn with the words pushed last to first (the callee removes them); floatKind 1 or 2 takes
// a float or double result from the x87 stack as bits.
uint64_t __cdecl JitCallWords(void* fn, const uint32_t* words, uint32_t count, int floatKind);
}
