// JCompSupObjects.h: the run-time routines of the object model that compiled code calls:
// allocation (resolving forms included), type tests, array stores and copies, interface dispatch
// and the throws of the index and null checks.
#pragma once

#include <javavm/VmRecords.h>

#include <cstdint>

// Called from compiled code with their arguments pushed (first argument nearest the return
// address). Unless marked cdecl each removes its own arguments.
extern "C" {
// edx = a method-table word -> edx, with java/lang/Object's table for an array; keeps every
// other register.
void VirtualMethodTableStub();
// Below the return address: the cache word, the interface method, the compiled caller's record,
// then the call's arguments (receiver first). Finds the implementation and jumps to it.
void InterfaceCallStub();
VmObjectHandle* __stdcall NewObjectHelper(VmClassHandle* cls);
VmObjectHandle* __stdcall NewObjectResolveHelper(VmMethodRecord* method, uint32_t word);
VmObjectHandle* __stdcall NewArrayHelper(int32_t type, int32_t length);
VmObjectHandle* __stdcall NewObjectArrayHelper(VmClassHandle* element, int32_t length);
VmObjectHandle* __stdcall NewObjectArrayResolveHelper(VmMethodRecord* method, uint32_t word,
                                                      int32_t length);
// cdecl: the dimensions follow their count, outermost first.
VmObjectHandle* __cdecl NewMultiArrayHelper(VmClassHandle* arrayClass, int32_t count, ...);
VmObjectHandle* __cdecl NewMultiArrayResolveHelper(VmMethodRecord* method, uint32_t word,
                                                   int32_t count, ...);
void __stdcall ArrayStoreHelper(VmObjectHandle* array, int32_t index, VmObjectHandle* value);
VmObjectHandle* __stdcall CheckCastHelper(VmClassHandle* cls, VmObjectHandle* object);
int32_t __stdcall InstanceOfHelper(VmClassHandle* cls, VmObjectHandle* object);
void __stdcall ThrowIndexError(int32_t index);
void ThrowNullPointer();
void __stdcall ArrayCopyHelper(VmObjectHandle* source, int32_t sourcePos,
                               VmObjectHandle* destination, int32_t destinationPos, int32_t length);
// The search behind InterfaceCallStub: answers the implementing method record.
VmMethodRecord* __stdcall InterfaceDispatch(void** returnSlot, uint32_t cache,
                                            VmMethodRecord* interfaceMethod,
                                            VmMethodRecord* caller, VmObjectHandle* receiver);
}

namespace jit {
// Enters the addresses of the object-model routines, delay stubs and linkage throws into the
// generators' table of support routines.
void FillObjectSupportRoutines();

// Byte distances from a call's return address back to the immediates that the resolving
// allocators and interface dispatch patch. Each belongs to a sequence the generators emit as one
// unit: push imm32 (68), push imm32 (68), call rel32 (E8) for the allocators (the patched word is
// the first immediate); push imm32 (68), call rel32 (E8) for the interface cache.
constexpr int kResolveWordDistance = 14;
constexpr int kInterfaceCacheDistance = 9;
}  // namespace jit
