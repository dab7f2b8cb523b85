// Texts the decoder writes, assembled by GNU as and decoded again, give the same texts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CodeBuffer.h"

namespace {

// Line i of the table must start at offset i * 16 of the image. This holds because an x86
// instruction is at most 15 bytes long, so none spills into the next slot.
constexpr uint32_t kSlot = 16;

struct Line {
    bool code16;
    const char* text;
    // The source counts from the start of the instruction, the decoded text from its end. "call
    // $-0x10" takes 5 bytes, so its displacement is -0x10 - 5 = -0x15; "loop $" takes 2 and gives
    // -0x02.
    const char* decoded = nullptr;  // when it differs from the source: branch displacements
};

// Each line is the decoder's own text for the bytes the assembler makes of it.
const Line kLines[] = {
    {false, "mov eax,fs:[eax+0x04]"},
    {false, "mov eax,ds:[ebp+0x08]"},
    {false, "mov eax,ss:[eax]"},
    {false, "mov eax,es:[esp]"},
    {false, "mov eax,gs:[ebx*4+0x00000100]"},
    {false, "mov eax,[ebp+ebx-0x08]"},
    {false, "mov eax,[eax+ebx*2+0x00000100]"},
    {false, "mov eax,[0x00001000]"},
    {false, "mov eax, gs:[0x00001000]"},
    {false, "mov byte ptr [eax],0x05"},
    {false, "mov word ptr [eax],0x0005"},
    {false, "add dword ptr [eax],-0x05"},
    {false, "imul eax,ebx,0x7f"},
    {false, "shld ebx,eax,0x04"},
    {false, "test byte ptr [esi+0x10],0x80"},
    {false, "lock add [eax],ebx"},
    {false, "rep movsb"},
    {false, "repnz scasb"},
    {false, "cwde"},
    {false, "cdq"},
    {false, "pushad"},
    {false, "mov eax,cr0"},
    {false, "mov eax,dr1"},
    {false, "bswap ecx"},
    {false, "fadd dword ptr [eax]"},
    {false, "fld tbyte ptr [eax]"},
    {false, "fild qword ptr [eax]"},
    {false, "fiadd word ptr [eax]"},
    {false, "fnstsw ax"},
    {false, "fxch st(1)"},
    {false, "fsub st(1)"},
    {false, "fsubr st(2)"},
    {false, "fsubp st(1)"},
    {false, "fdivrp st(3)"},
    {false, "fucompp"},
    {false, "int 0x21"},
    {false, "enter 0x0010,0x01"},
    {true, "mov ax,es:[bp+si+0x04]"},
    {true, "mov ax,[bx-0x8000]"},
    {true, "mov ax,[bp-0x02]"},
    {true, "mov ax,[esp]"},
    {true, "mov ax,[0x00001234]"},
    {true, "cbw"},
    {true, "cwde"},
    {true, "jcxz $+2", "jcxz +0x00"},
    {false, "call $-0x10", "call -0x00000015"},
    {false, "loop $", "loop -0x02"},
    {true, "lodsw"},
};

// Text of blanks alone gives an empty string; the early test keeps npos out of the length sum.
std::string trimmed(const std::string& s) {
    size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

TEST(AssemblerRoundTrip, DecodedTextsAssembleToTheSameInstructions) {
    // The process id keeps test processes running at the same time from overwriting each other's
    // files.
    std::string stem = testing::TempDir() + "disasm-as-" + std::to_string(getpid());
    {
        // The inner block closes the stream, so the whole source is on disk before the assembler
        // reads it.
        std::ofstream src(stem + ".s");
        src << ".intel_syntax noprefix\n";
        for (const Line& l : kLines) {
            // The mode is set again for each line, since the table mixes 16-bit and 32-bit code.
            src << (l.code16 ? ".code16\n" : ".code32\n") << ".balign " << kSlot << ", 0x90\n";
            src << l.text << "\n";
        }
    }
    // objcopy keeps just the raw bytes of .text, so an offset in the .bin file equals the offset
    // in the section.
    std::string cmd = std::string(DBK_AS) + " --32 -o " + stem + ".o " + stem + ".s && " +
                      DBK_OBJCOPY + " -O binary -j .text " + stem + ".o " + stem + ".bin";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream bin(stem + ".bin", std::ios::binary);
    std::vector<uint8_t> image((std::istreambuf_iterator<char>(bin)),
                               std::istreambuf_iterator<char>());
    for (const char* ext : {".s", ".o", ".bin"}) std::remove((stem + ext).c_str());
    // No alignment follows the last line, so its slot may be short; the slots before it must be
    // complete.
    ASSERT_GE(image.size(), (std::size(kLines) - 1) * kSlot);

    std::string hex;
    for (uint8_t b : image) {
        char h[4];
        std::snprintf(h, sizeof h, "%02X ", b);
        hex += h;
    }
    CodeBuffer d;
    d.load(0, hex);
    for (size_t i = 0; i < std::size(kLines); i++) {
        const Line& l = kLines[i];
        // The address kind is all that tells the decoder which lines are 16-bit.
        AddrValue at = l.code16 ? segAddr(uint32_t(i) * kSlot) : flatAddr(uint32_t(i) * kSlot);
        // EXPECT lets the loop go on after a mismatch, so one run reports each differing line by
        // its index.
        EXPECT_EQ(trimmed(d.text(at)), l.decoded ? l.decoded : l.text) << "line " << i;
    }
}

}  // namespace
