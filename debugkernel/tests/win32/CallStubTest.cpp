// The call stub: its bytes against GNU as assembling tests/win32/CallStub.s, and GNU objdump's
// disassembly of a patched stub: RtlUnwind's address at byte 123 as the operand of the one
// indirect call's load, the handler and jump targets on instruction boundaries, no undecodable
// bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "CallStub.h"

using namespace dbk;

namespace {

#if defined(DBK_AS) && defined(DBK_OBJCOPY) && defined(DBK_OBJDUMP)
// Checks the call stub from two sides: its bytes against what the assembler makes of the source,
// and the disassembly of a patched copy against a table of offsets and instructions. Both need the
// external tools and exchange data with them through files in the test's temporary directory; the
// output of a command is read back here line by line. A last test needs no tools and checks which
// bytes the patch touches.
std::vector<std::string> lines(const std::string& cmd) {
    std::vector<std::string> out;
    FILE* p = popen(cmd.c_str(), "r");
    char buf[512];
    while (p && fgets(buf, sizeof buf, p)) out.emplace_back(buf);
    if (p) pclose(p);
    return out;
}

std::string temp(const char* name) { return testing::TempDir() + "/" + name; }

TEST(CallStub, BytesAreWhatTheAssemblerMakesOfItsSource) {
    std::string obj = temp("callstub.o"), bin = temp("callstub.bin");
    ASSERT_EQ(std::system((std::string(DBK_AS) + " --32 -o " + obj + " " + DBK_CALLSTUB_S).c_str()), 0);
    // Copies just the .text section as flat bytes, so the file holds the stub without object file
    // headers.
    ASSERT_EQ(std::system((std::string(DBK_OBJCOPY) + " -O binary -j .text " + obj + " " + bin).c_str()), 0);
    std::ifstream in(bin, std::ios::binary);
    std::vector<uint8_t> assembled((std::istreambuf_iterator<char>(in)), {});
    // All bytes are compared, the patched four included, so this address has to be the one the
    // assembly source uses.
    auto stub = makeCallStub(0x12345678);
    // Must stop the test on a mismatch, since the loop below indexes both by the same size.
    ASSERT_EQ(assembled.size(), kCallStubSize);
    for (size_t i = 0; i < kCallStubSize; ++i) EXPECT_EQ(stub[i], assembled[i]) << "byte " << i;
}

TEST(CallStub, ObjdumpSeesThePatchedCallAndTheTargets) {
    const uint32_t rtlUnwind = 0x7bc51234;
    auto stub = makeCallStub(rtlUnwind);
    std::string bin = temp("callstub-patched.bin");
    {
        // The block closes the stream, which flushes the file before objdump reads it.
        std::ofstream out(bin, std::ios::binary);
        out.write(reinterpret_cast<const char*>(stub.data()), std::streamsize(stub.size()));
    }
    // offset -> instruction text
    std::map<unsigned, std::string> insns;
    for (const std::string& l : lines(std::string(DBK_OBJDUMP) + " -D -b binary -m i386 -M intel " + bin)) {
        unsigned off;
        char rest[400];
        // Takes the offset and the instruction text and skips the byte column between the tabs.
        // For the load at 0x7a that gives 0x7a and mov eax,0x7bc51234. Headings and lines without
        // a text column do not yield two fields and are passed over.
        if (std::sscanf(l.c_str(), " %x:\t%*[0-9a-f ]\t%399[^\n]", &off, rest) != 2) continue;
        std::string text = rest;
        while (!text.empty() && text.back() == ' ') text.pop_back();
        insns[off] = text;
    }
    // Without output from objdump the search for undecodable bytes would pass on nothing.
    ASSERT_FALSE(insns.empty());
    for (auto& [off, text] : insns) EXPECT_EQ(text.find("(bad)"), std::string::npos) << off;
    // The file is disassembled from address 0, so the jump and call targets read as offsets into
    // the stub.
    const std::map<unsigned, std::string> expected = {
        {0x00, "push   ebp"},
        {0x03, "call   0x8"},
        {0x09, "add    eax,0x33"},
        {0x16, "mov    DWORD PTR fs:0x0,esp"},
        {0x21, "push   DWORD PTR [edi+esi*4-0x4]"},
        {0x2c, "fld    TBYTE PTR [edi]"},
        {0x2e, "call   ebx"},
        {0x32, "mov    esp,DWORD PTR fs:0x0"},
        {0x39, "jmp    0x96"},
        {0x3b, "mov    ecx,DWORD PTR [esp+0x4]"},   // 8 + 0x33: the handler
        {0x45, "push   0x1332"},
        {0x4a, "fldcw  WORD PTR [esp]"},
        {0x4e, "test   BYTE PTR [ecx+0x4],0x6"},
        {0x5a, "or     DWORD PTR [ecx+0x4],0x2"},
        {0x6a, "add    DWORD PTR [esp],0x17"},
        {0x7a, "mov    eax,0x7bc51234"},           // byte 123 is its operand
        {0x7f, "call   eax"},
        {0x81, "mov    ecx,DWORD PTR [edi]"},      // 0x6a + 0x17: where RtlUnwind returns
        {0x89, "cmp    ecx,0xeedface"},
        {0x96, "xor    ebp,ebp"},
        {0x98, "pop    DWORD PTR fs:0x0"},
        {0xa2, "ret"},
    };
    for (auto& [off, text] : expected) {
        ASSERT_TRUE(insns.count(off)) << std::hex << off << " is not an instruction's start";
        EXPECT_EQ(insns[off], text) << std::hex << off;
    }
    int indirectCalls = 0;
    for (auto& [off, text] : insns) indirectCalls += text == "call   eax";
    EXPECT_EQ(indirectCalls, 1);
    // The byte before the patched operand is the opcode of mov eax with a 32-bit constant; the
    // operand follows at 123, lowest byte first.
    EXPECT_EQ(stub[kCallStubRtlUnwindAt - 1], 0xb8);
}
#endif

TEST(CallStub, OnlyTheFourPatchedBytesDependOnRtlUnwind) {
    // 0 and 0xffffffff differ in all four bytes, so every patched byte must differ and every other
    // byte must agree.
    auto a = makeCallStub(0), b = makeCallStub(0xffffffff);
    for (size_t i = 0; i < kCallStubSize; ++i) {
        bool patched = i >= kCallStubRtlUnwindAt && i < kCallStubRtlUnwindAt + 4;
        EXPECT_EQ(a[i] != b[i], patched) << i;
    }
    EXPECT_EQ(kCallStubRtlUnwindAt, 123u);
    EXPECT_EQ(kCallStubSize, 171u);
}

}  // namespace
