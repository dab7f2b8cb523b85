// The machine code through which an evaluation calls a function in the debugged program: copied
// once per process into its scratch page, with the address of RtlUnwind patched in.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace dbk {

constexpr size_t kCallStubSize = 171;
// Where the four bytes of RtlUnwind's address lie in the stub.
constexpr size_t kCallStubRtlUnwindAt = 123;

// The stub for a process whose RtlUnwind is at rtlUnwind. On entry EBX holds the function, ESI
// the number of argument words (negative: an 80-bit value at EDI is loaded onto the x87 stack
// instead), EDI the argument words (the first argument first) and EBP the address to return
// to. It returns there with EAX and EDX as the function left them and ECX 0, or, when the call
// raised an exception, with ECX the exception code, EDX its second parameter and EAX the thrown
// object (code 0x0EEDFACE) or the faulting address; ESP is then as it was at entry.
std::array<uint8_t, kCallStubSize> makeCallStub(uint32_t rtlUnwind);

}  // namespace dbk
