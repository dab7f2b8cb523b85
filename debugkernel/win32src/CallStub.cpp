// The call stub's bytes. The code is position independent: the handler's address is computed
// from the address a call pushes, and so is the address RtlUnwind returns to.
#include "CallStub.h"

namespace dbk {

namespace {
// clang-format off
constexpr uint8_t kStub[kCallStubSize] = {
    0x55,                                      // 00 push ebp                (the return address)
    0x31, 0xed,                                // 01 xor ebp, ebp
    0xe8, 0x00, 0x00, 0x00, 0x00,              // 03 call 08
    0x58,                                      // 08 pop eax                 (eax = stub + 8)
    0x05, 0x33, 0x00, 0x00, 0x00,              // 09 add eax, 0x33           (the handler at 3b)
    0x50,                                      // 0e push eax
    0x64, 0xff, 0x35, 0x00, 0x00, 0x00, 0x00,  // 0f push fs:[0]             (previous frame)
    0x64, 0x89, 0x25, 0x00, 0x00, 0x00, 0x00,  // 16 mov fs:[0], esp         (the stub's frame)
    0x85, 0xf6,                                // 1d test esi, esi
    0x7e, 0x09,                                // 1f jle 2a
    0xff, 0x74, 0xb7, 0xfc,                    // 21 push [edi + esi*4 - 4]  (last argument first)
    0x4e,                                      // 25 dec esi
    0x75, 0xf9,                                // 26 jne 21
    0xeb, 0x04,                                // 28 jmp 2e
    0x74, 0x02,                                // 2a je 2e
    0xdb, 0x2f,                                // 2c fld tbyte [edi]
    0xff, 0xd3,                                // 2e call ebx
    0x31, 0xc9,                                // 30 xor ecx, ecx
    0x64, 0x8b, 0x25, 0x00, 0x00, 0x00, 0x00,  // 32 mov esp, fs:[0]         (the stub's frame)
    0xeb, 0x5b,                                // 39 jmp 96
    // The exception handler (record, frame, context, dispatcher context).
    0x8b, 0x4c, 0x24, 0x04,                    // 3b mov ecx, [esp + 4]      (the record)
    0x8b, 0x54, 0x24, 0x08,                    // 3f mov edx, [esp + 8]      (the stub's frame)
    0xdb, 0xe3,                                // 43 fninit
    0x68, 0x32, 0x13, 0x00, 0x00,              // 45 push 0x1332
    0xd9, 0x2c, 0x24,                          // 4a fldcw [esp]
    0x58,                                      // 4d pop eax
    0xf6, 0x41, 0x04, 0x06,                    // 4e test byte [ecx + 4], 6  (already unwinding?)
    0x74, 0x06,                                // 52 je 5a
    0xb8, 0x01, 0x00, 0x00, 0x00,              // 54 mov eax, 1              (continue the search)
    0xc3,                                      // 59 ret
    0x83, 0x49, 0x04, 0x02,                    // 5a or dword [ecx + 4], 2   (mark it unwinding)
    0x89, 0xd6,                                // 5e mov esi, edx
    0x89, 0xcf,                                // 60 mov edi, ecx
    0x6a, 0x00,                                // 62 push 0                  (return value)
    0x51,                                      // 64 push ecx                (the record)
    0xe8, 0x00, 0x00, 0x00, 0x00,              // 65 call 6a
    0x81, 0x04, 0x24, 0x17, 0x00, 0x00, 0x00,  // 6a add dword [esp], 0x17   (target: 81)
    0x52,                                      // 71 push edx                (target frame)
    0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90,  // 72 nop x 8
    0xb8, 0x00, 0x00, 0x00, 0x00,              // 7a mov eax, RtlUnwind      (patched at 7b = 123)
    0xff, 0xd0,                                // 7f call eax
    0x8b, 0x0f,                                // 81 mov ecx, [edi]          (the code)
    0x8b, 0x57, 0x18,                          // 83 mov edx, [edi + 0x18]   (second parameter)
    0x8b, 0x47, 0x0c,                          // 86 mov eax, [edi + 0x0c]   (exception address)
    0x81, 0xf9, 0xce, 0xfa, 0xed, 0x0e,        // 89 cmp ecx, 0x0eedface
    0x75, 0x03,                                // 8f jne 94
    0x8b, 0x47, 0x14,                          // 91 mov eax, [edi + 0x14]   (the thrown object)
    0x89, 0xf4,                                // 94 mov esp, esi            (the stub's frame)
    // Both paths: restore the previous frame, drop the handler word and return.
    0x31, 0xed,                                // 96 xor ebp, ebp
    0x64, 0x8f, 0x05, 0x00, 0x00, 0x00, 0x00,  // 98 pop fs:[0]
    0x83, 0xc4, 0x04,                          // 9f add esp, 4
    0xc3,                                      // a2 ret
    0xcc, 0xcc, 0xcc, 0xcc, 0xcc, 0xcc, 0xcc, 0xcc,  // a3 int3 x 8
};
// clang-format on
}  // namespace

std::array<uint8_t, kCallStubSize> makeCallStub(uint32_t rtlUnwind) {
    std::array<uint8_t, kCallStubSize> out{};
    for (size_t i = 0; i < kCallStubSize; ++i) out[i] = kStub[i];
    for (size_t i = 0; i < 4; ++i) out[kCallStubRtlUnwindAt + i] = uint8_t(rtlUnwind >> (8 * i));
    return out;
}

}  // namespace dbk
