// Calling conventions of the kernel's binary interface with the IDE.
//
// - Interface slots are virtual member functions; i686 g++ calls them with the thiscall
//   convention (this in ECX, arguments on the stack, removed by the callee).
// - The IDE-visible classes declare no C++ virtual destructor, which would take two table
//   entries; where the IDE may delete an object the class has a destroy(flags) slot instead
//   (flags bit 0: free the memory).
// - Results are 32-bit words (DbkResultWord, int32_t, pointers); address values (8 bytes) are
//   passed by value.
// - The exports _DBKINITPROC and _auxLine use the C calling convention (cdecl, the caller
//   removes the arguments); the window-hook exports use stdcall like every hook procedure.
#pragma once

#if defined(_WIN32)
#define DBK_CDECL __cdecl
#define DBK_STDCALL __stdcall
#else
#define DBK_CDECL
#define DBK_STDCALL
#endif

namespace dbk {
// The interface version of this kernel; _DBKINITPROC compares the client's with it.
constexpr unsigned kDbkInterfaceVersion = 0x20010;
}  // namespace dbk
