// JDelayStubs.h: the delay stubs that resolve a constant at a compiled site's first execution,
// fill the placeholders of the instruction after the site and turn the site into a short jump.
#pragma once

#include <javavm/VmRecords.h>

#include <cstdint>

namespace jit {

// Site layouts (in the generated code, at even addresses).
constexpr int kMemberSiteBytes = 17;  // call rel32, method, (opcode << 16) | index, patch word
constexpr int kClassSiteBytes = 13;   // call rel32, method, (index << 16) | distance
// A placeholder to fill: (addend << 16) | 1 while unpatched.
constexpr uint32_t kPatchedSiteWord = 0x90909090;

// Formats "Class.name" parts of the linkage messages: the class name with '/' turned into '.',
// cut to the buffer (size >= 1).
void FormatMemberError(const char* className, char* buffer, int size);

}  // namespace jit

extern "C" {
// The stubs the sites call (each saves every register it uses).
void FieldDelayStub();
void MethodDelayStub();
void InterfaceDelayStub();
void ClassDelayStub();
// Resolvers behind them: slot is the stub's return-address slot, already advanced past the
// site's data words.
void __cdecl ResolveFieldSite(void** slot);
void __cdecl ResolveMethodSite(void** slot);
void __cdecl ResolveInterfaceSite(void** slot);
void __cdecl ResolveClassSite(void** slot);
// Linkage errors of members resolved at compile time (called from compiled code).
void __stdcall ThrowMethodStaticError(VmMethodRecord* method, uint32_t opcode);
void __stdcall ThrowFieldAccessError(VmMethodRecord* compiledMethod, VmFieldRecord* field,
                                     uint32_t opcode);
}
