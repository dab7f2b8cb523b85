// EncoderTest.cpp: the encoder's bytes against what the GNU assembler makes of the same
// instructions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "JCodegen.h"

using namespace jit;

namespace {

// Compares the bytes the encoder emits with those of the GNU assembler for the same instruction.
// Each entry of Cases pairs Intel-syntax text with an emitter; Assemble turns the text into bytes,
// Encode runs the emitter, and Hex makes both readable for the comparison. A few encodings are
// also held as literal bytes, so they are checked where the assembler cannot run. The last tests
// cover the register mask tables and the operands the encoder must refuse.
std::vector<uint8_t> Encode(const std::function<void(JitCompileState*)>& emit) {
    // Shared by all calls, so one emitter may write at most 64 bytes; the result is copied out
    // before the next call reuses the space.
    static uint8_t buffer[64];
    // A new state for each call keeps one emitter's changes, such as pushedBytes, out of the next.
    auto st = std::make_unique<JitCompileState>();
    st->code.start = st->code.cursor = buffer;
    emit(st.get());
    // The emitters move the cursor, so the distance from the buffer's start to it is the emitted
    // length.
    return std::vector<uint8_t>(buffer, st->code.cursor);
}

std::string Hex(const std::vector<uint8_t>& bytes) {
    std::string s;
    // Room for two digits, the space and the terminating null.
    char b[4];
    for (uint8_t v : bytes) {
        std::snprintf(b, sizeof b, "%02X ", v);
        s += b;
    }
    return s;
}

// One instruction written twice. Both halves must name the same form, not just the same effect,
// because the bytes are compared.
struct EncodeCase {
    const char* assembly;  // Intel syntax; lines separated by ';'
    std::function<void(JitCompileState*)> emit;
};

// The register number is added to the kind, so one value carries both. This kind has no
// displacement of its own; for EBP the encoder still has to emit a zero byte, as x86 has no plain
// [ebp] form.
JitOperand Ind(int r) {
    return {KIND_IND + r, 0, 4, 0, -1};
}
// scale is a power of two, not a factor: 2 stands for ecx*4, 3 for edi*8, and 0 leaves the
// register unscaled, as in [ecx+0x100].
JitOperand Scaled(int r, int scale, int32_t disp) {
    return {KIND_SCALED + r, uint8_t(scale), 4, disp, -1};
}
// An absolute address within the fs segment; its instructions carry the segment prefix.
JitOperand Fs(int32_t address) {
    return {KIND_FS_ABS, 0, 4, address, -1};
}
// Names the top of the x87 stack in place of memory, which makes EmitFpuArith use the popping
// forms such as faddp st(1), st.
JitOperand Top() {
    return {KIND_FPU_TOP, 0, 8, 0, -1};
}

// The list is built on the first call and then kept, so the reference stays valid for the whole
// run.
const std::vector<EncodeCase>& Cases() {
    // Many entries sit on both sides of a size limit: a displacement of 127 or -128 fits one
    // signed byte, 128 or -129 needs four. The {load} prefix matters where x86 has two encodings
    // for one register operation: it picks the opcode that reads its source from the r/m field, so
    // mov eax, edx becomes 8B C2 and not 89 D0. Without it the assembler could choose the other
    // form and the comparison would fail although both mean the same.
    static const std::vector<EncodeCase> cases = {
        // Operand kinds and displacements.
        {"mov eax, [ebp]", [](auto* s) { EmitLoad(s, EAX, Ind(EBP)); }},
        {"mov eax, [esp]", [](auto* s) { EmitLoad(s, EAX, Ind(ESP)); }},
        {"mov edx, [ecx]", [](auto* s) { EmitLoad(s, EDX, Ind(ECX)); }},
        {"mov eax, [esp+8]", [](auto* s) { EmitLoad(s, EAX, MemOperand(ESP, 8)); }},
        {"mov ecx, [esi]", [](auto* s) { EmitLoad(s, ECX, MemOperand(ESI, 0)); }},
        {"mov ecx, [ebp+0]", [](auto* s) { EmitLoad(s, ECX, MemOperand(EBP, 0)); }},
        {"mov edx, [ebx+127]", [](auto* s) { EmitLoad(s, EDX, MemOperand(EBX, 127)); }},
        {"mov edx, [ebx+128]", [](auto* s) { EmitLoad(s, EDX, MemOperand(EBX, 128)); }},
        {"mov edx, [ebx-128]", [](auto* s) { EmitLoad(s, EDX, MemOperand(EBX, -128)); }},
        {"mov edx, [ebx-129]", [](auto* s) { EmitLoad(s, EDX, MemOperand(EBX, -129)); }},
        {"mov esi, [esp+128]", [](auto* s) { EmitLoad(s, ESI, MemOperand(ESP, 128)); }},
        {"mov edi, [ebp-4]", [](auto* s) { EmitLoad(s, EDI, MemOperand(EBP, -4)); }},
        {"mov eax, [ecx*4+0x100]", [](auto* s) { EmitLoad(s, EAX, Scaled(ECX, 2, 0x100)); }},
        {"mov eax, [edi*8+0]", [](auto* s) { EmitLoad(s, EAX, Scaled(EDI, 3, 0)); }},
        {"mov eax, [ecx+0x100]", [](auto* s) { EmitLoad(s, EAX, Scaled(ECX, 0, 0x100)); }},
        {"mov eax, [ebx+esi*4]", [](auto* s) { EmitLoad(s, EAX, IndexedOperand(EBX, ESI, 2, 0)); }},
        {"mov eax, [ebx+esi*4+8]",
         [](auto* s) { EmitLoad(s, EAX, IndexedOperand(EBX, ESI, 2, 8)); }},
        {"mov eax, [ebx+esi*1+1000]",
         [](auto* s) { EmitLoad(s, EAX, IndexedOperand(EBX, ESI, 0, 1000)); }},
        {"mov eax, [ebp+edx*2]", [](auto* s) { EmitLoad(s, EAX, IndexedOperand(EBP, EDX, 1, 0)); }},
        {"mov eax, [esp+ecx*8+4]",
         [](auto* s) { EmitLoad(s, EAX, IndexedOperand(ESP, ECX, 3, 4)); }},
        {"mov eax, [esp+12]",
         [](auto* s) {
             // Stack slots are addressed from ESP as it was before the pushes: slot displacement 4
             // plus 8 pushed bytes gives [esp+12].
             s->pushedBytes = 8;
             EmitLoad(s, EAX, {KIND_STACK_SLOT, 0, 4, 4, -1});
         }},
        {"mov eax, [0x12345678]", [](auto* s) { EmitLoad(s, EAX, AbsOperand(0x12345678)); }},
        {"mov edx, [0x12345678]", [](auto* s) { EmitLoad(s, EDX, AbsOperand(0x12345678)); }},
        {"mov al, [0x1000]", [](auto* s) { EmitLoad(s, EAX, AbsOperand(0x1000, 1)); }},
        // The fs-prefixed forms.
        {"mov eax, fs:[0]", [](auto* s) { EmitLoad(s, EAX, Fs(0)); }},
        {"mov ecx, fs:[0x18]", [](auto* s) { EmitLoad(s, ECX, Fs(0x18)); }},
        {"mov fs:[0], esp", [](auto* s) { EmitStore(s, Fs(0), ESP); }},
        {"mov fs:[0], eax", [](auto* s) { EmitStore(s, Fs(0), EAX); }},
        // Loads of constants and registers, sized loads.
        {"or ecx, -1", [](auto* s) { EmitLoad(s, ECX, ConstOperand(-1)); }},
        {"{load} xor edx, edx", [](auto* s) { EmitLoad(s, EDX, ConstOperand(0)); }},
        {"{load} xor esi, esi; inc esi", [](auto* s) { EmitLoad(s, ESI, ConstOperand(1)); }},
        {"mov edi, 1000", [](auto* s) { EmitLoad(s, EDI, ConstOperand(1000)); }},
        {"mov eax, -2", [](auto* s) { EmitLoad(s, EAX, ConstOperand(-2)); }},
        {"mov bl, 5", [](auto* s) { EmitLoad(s, EBX, ConstOperand(5, 1)); }},
        {"mov cx, 300", [](auto* s) { EmitLoad(s, ECX, ConstOperand(300, 2)); }},
        {"{load} mov eax, edx", [](auto* s) { EmitLoad(s, EAX, RegOperand(EDX)); }},
        {"", [](auto* s) { EmitLoad(s, EBX, RegOperand(EBX)); }},
        {"mov cl, [edi+4]", [](auto* s) { EmitLoad(s, ECX, MemOperand(EDI, 4, 1)); }},
        {"mov dx, [edi+4]", [](auto* s) { EmitLoad(s, EDX, MemOperand(EDI, 4, 2)); }},
        // Stores.
        {"mov [ebp-8], ecx", [](auto* s) { EmitStore(s, MemOperand(EBP, -8), ECX); }},
        {"mov [esi], bl", [](auto* s) { EmitStore(s, MemOperand(ESI, 0, 1), EBX); }},
        {"mov [ecx+2], dx", [](auto* s) { EmitStore(s, MemOperand(ECX, 2, 2), EDX); }},
        {"mov [0x1000], eax", [](auto* s) { EmitStore(s, AbsOperand(0x1000), EAX); }},
        {"mov [0x1000], ecx", [](auto* s) { EmitStore(s, AbsOperand(0x1000), ECX); }},
        {"mov [esp+ebx*4+200], edi",
         [](auto* s) { EmitStore(s, IndexedOperand(ESP, EBX, 2, 200), EDI); }},
        // Register moves, additions, address loads.
        {"{load} mov esi, edi", [](auto* s) { EmitMovRegReg(s, ESI, EDI); }},
        {"", [](auto* s) { EmitMovRegReg(s, EAX, EAX); }},
        {"inc esi", [](auto* s) { EmitAddImm(s, ESI, 1); }},
        {"dec edi", [](auto* s) { EmitAddImm(s, EDI, -1); }},
        {"", [](auto* s) { EmitAddImm(s, EDI, 0); }},
        {"add ecx, 100", [](auto* s) { EmitAddImm(s, ECX, 100); }},
        {"add ecx, -128", [](auto* s) { EmitAddImm(s, ECX, -128); }},
        {"add ecx, 128", [](auto* s) { EmitAddImm(s, ECX, 128); }},
        {"add eax, 1000", [](auto* s) { EmitAddImm(s, EAX, 1000); }},
        {"add ebx, 1000", [](auto* s) { EmitAddImm(s, EBX, 1000); }},
        {"mov eax, 0x4000", [](auto* s) { EmitLoadAddress(s, EAX, AbsOperand(0x4000)); }},
        {"{load} mov edx, ecx", [](auto* s) { EmitLoadAddress(s, EDX, Ind(ECX)); }},
        {"add ecx, 8", [](auto* s) { EmitLoadAddress(s, ECX, MemOperand(ECX, 8)); }},
        {"{load} mov edx, ecx", [](auto* s) { EmitLoadAddress(s, EDX, MemOperand(ECX, 0)); }},
        {"lea edx, [ecx+8]", [](auto* s) { EmitLoadAddress(s, EDX, MemOperand(ECX, 8)); }},
        {"lea edx, [ebp-200]", [](auto* s) { EmitLoadAddress(s, EDX, MemOperand(EBP, -200)); }},
        {"add ecx, 0x1000", [](auto* s) { EmitLoadAddress(s, ECX, Scaled(ECX, 0, 0x1000)); }},
        {"{load} add ebx, esi",
         [](auto* s) { EmitLoadAddress(s, EBX, IndexedOperand(EBX, ESI, 0, 0)); }},
        {"lea eax, [ebx+esi*4+12]",
         [](auto* s) { EmitLoadAddress(s, EAX, IndexedOperand(EBX, ESI, 2, 12)); }},
        {"call dword ptr [edx+0x44]", [](auto* s) { EmitOpModRM(s, 0xFF, 0x10, EDX, 0x44); }},
        {"push dword ptr [ebp+0]", [](auto* s) { EmitOpModRM(s, 0xFF, 0x30, EBP, 0); }},
        {"push 0x12345678", [](auto* s) { EmitOpImm32(s, 0x68, 0x12345678); }},
        {"add ecx, 0x12345678", [](auto* s) { EmitOpImm32(s, 0x81, 0xC1, 0x12345678); }},
        // Group-1 immediates, subtract or test, exchange, compare.
        {"and ecx, 0xff", [](auto* s) { EmitAluImm(s, ALU_AND, RegOperand(ECX), 0xFF); }},
        {"and edx, 0x7f", [](auto* s) { EmitAluImm(s, ALU_AND, RegOperand(EDX), 0x7F); }},
        {"add eax, 1000", [](auto* s) { EmitAluImm(s, ALU_ADD, RegOperand(EAX), 1000); }},
        {"sub dword ptr [ebp-4], 1",
         [](auto* s) { EmitAluImm(s, ALU_SUB, MemOperand(EBP, -4), 1); }},
        {"cmp dword ptr [esi+8], 100000",
         [](auto* s) { EmitAluImm(s, ALU_CMP, MemOperand(ESI, 8), 100000); }},
        {"xor cl, 0x7f", [](auto* s) { EmitAluImm(s, ALU_XOR, RegOperand(ECX, 1), 0x7F); }},
        {"or ax, 1000", [](auto* s) { EmitAluImm(s, ALU_OR, RegOperand(EAX, 2), 1000); }},
        {"add dword ptr fs:[0x20], 4", [](auto* s) { EmitAluImm(s, ALU_ADD, Fs(0x20), 4); }},
        {"test ebx, ebx", [](auto* s) { EmitSubOrTest(s, EBX, 0); }},
        {"sub ebx, 5", [](auto* s) { EmitSubOrTest(s, EBX, 5); }},
        {"sub eax, 5000", [](auto* s) { EmitSubOrTest(s, EAX, 5000); }},
        {"xchg eax, ecx", [](auto* s) { EmitXchg(s, EAX, ECX); }},
        {"xchg edx, eax", [](auto* s) { EmitXchg(s, EDX, EAX); }},
        {"xchg ecx, edx", [](auto* s) { EmitXchg(s, ECX, EDX); }},
        {"cmp eax, 5", [](auto* s) { EmitCompare(s, EAX, ConstOperand(5)); }},
        {"cmp eax, 1000", [](auto* s) { EmitCompare(s, EAX, ConstOperand(1000)); }},
        {"cmp ecx, 1000", [](auto* s) { EmitCompare(s, ECX, ConstOperand(1000)); }},
        {"cmp edx, [ebp+8]", [](auto* s) { EmitCompare(s, EDX, MemOperand(EBP, 8)); }},
        {"cmp al, 5", [](auto* s) { EmitCompare(s, EAX, ConstOperand(5, 1)); }},
        {"cmp cl, 5", [](auto* s) { EmitCompare(s, ECX, ConstOperand(5, 1)); }},
        // Shifts.
        {"", [](auto* s) { EmitShift(s, SHIFT_LEFT, EAX, 0); }},
        {"{load} add eax, eax", [](auto* s) { EmitShift(s, SHIFT_LEFT, EAX, 1); }},
        {"shl ecx, 3", [](auto* s) { EmitShift(s, SHIFT_LEFT, ECX, 3); }},
        {"shr edx, 1", [](auto* s) { EmitShift(s, SHIFT_RIGHT_LOGICAL, EDX, 1); }},
        {"sar esi, 7", [](auto* s) { EmitShift(s, SHIFT_RIGHT_ARITH, ESI, 7); }},
        {"shr edi, 31", [](auto* s) { EmitShift(s, SHIFT_RIGHT_LOGICAL, EDI, 31); }},
        // x87.
        {"fld qword ptr [ebp-8]", [](auto* s) { EmitFpuLoad(s, MemOperand(EBP, -8, 8)); }},
        {"fld dword ptr [esp]", [](auto* s) { EmitFpuLoad(s, MemOperand(ESP, 0, 4)); }},
        {"fld1", [](auto* s) { EmitFpuLoad(s, ConstOperand(0x3F800000)); }},
        {"fldz", [](auto* s) { EmitFpuLoad(s, ConstOperand(0)); }},
        {"fld1", [](auto* s) { EmitFpuLoad(s, ConstOperand(0x3FF00000, 8)); }},
        {"fstp qword ptr [esp]", [](auto* s) { EmitFpuStore(s, MemOperand(ESP, 0, 8), true); }},
        {"fst dword ptr [ebx+4]", [](auto* s) { EmitFpuStore(s, MemOperand(EBX, 4, 4), false); }},
        {"faddp st(1), st", [](auto* s) { EmitFpuArith(s, FPU_ADD, Top()); }},
        {"fmulp st(1), st", [](auto* s) { EmitFpuArith(s, FPU_MUL, Top()); }},
        {"fsubp st(1), st", [](auto* s) { EmitFpuArith(s, FPU_SUB, Top()); }},
        {"fsubrp st(1), st", [](auto* s) { EmitFpuArith(s, FPU_SUBR, Top()); }},
        {"fdivp st(1), st", [](auto* s) { EmitFpuArith(s, FPU_DIV, Top()); }},
        {"fdivrp st(1), st", [](auto* s) { EmitFpuArith(s, FPU_DIVR, Top()); }},
        {"fmul qword ptr [ebp-8]",
         [](auto* s) { EmitFpuArith(s, FPU_MUL, MemOperand(EBP, -8, 8)); }},
        {"fsub dword ptr [esp]", [](auto* s) { EmitFpuArith(s, FPU_SUB, MemOperand(ESP, 0, 4)); }},
        {"fdivr qword ptr [ecx+16]",
         [](auto* s) { EmitFpuArith(s, FPU_DIVR, MemOperand(ECX, 16, 8)); }},
    };
    return cases;
}

// Written as assembler text; it must name the same six bytes as the marker array in Assemble, or
// the end of the instructions is not found.
const char kEndMarker[] = "0xF4,0xF4,0xF4,0xF4,0xF4,0xF4";

// Assembles Intel-syntax lines and answers the bytes of .text; empty with ok false on failure.
std::vector<uint8_t> Assemble(const std::string& lines, bool* ok) {
    // A folder of this run's own: other test runs on the machine assemble at the same time.
    static const std::string dir = [] {
#ifdef _WIN32
        return testing::TempDir();  // no mkdtemp in the Win32 C library
#else
        // mkdtemp replaces the six X characters in place, so the pattern needs a writable string.
        std::string pattern = testing::TempDir() + "/jit_encXXXXXX";
        char* made = mkdtemp(pattern.data());
        // mkdtemp answers null on failure; the shared temporary folder is then used.
        return std::string(made ? made : testing::TempDir().c_str());
#endif
    }();
    // Each call overwrites the same three files, so the cases have to be assembled one after
    // another.
    std::string src = dir + "/jit_enc.s", obj = dir + "/jit_enc.o", bin = dir + "/jit_enc.bin";
    {
        // The inner block closes the stream, so the whole source is on disk before the assembler
        // starts.
        std::ofstream out(src);
        // noprefix lets the cases write eax instead of %eax.
        out << ".intel_syntax noprefix\n";
        std::string line;
        for (char c : lines) {
            // "{load} xor esi, esi; inc esi" becomes two source lines; the blank after the
            // separator does no harm.
            if (c == ';') {
                out << line << "\n";
                line.clear();
            } else {
                line += c;
            }
        }
        // The last instruction has no separator behind it, so the loop leaves it in line.
        out << line << "\n";
        out << ".byte " << kEndMarker << "\n";
    }
    // If a step below fails, an old file would still hold the previous case's bytes and be read as
    // this one's.
    std::remove(bin.c_str());
    // The && keeps objcopy from running on an old object file when assembling fails, and passes
    // the failure on to the exit status.
    std::string cmd = "i686-w64-mingw32-as -o " + obj + " " + src +
                      " && i686-w64-mingw32-objcopy -O binary -j .text " + obj + " " + bin;
    *ok = std::system(cmd.c_str()) == 0;
    // A missing file reads as no bytes at all; the marker search then fails and ok becomes false.
    std::ifstream in(bin, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    // The section is padded; cut at the marker that ends the instructions.
    const uint8_t marker[] = {0xF4, 0xF4, 0xF4, 0xF4, 0xF4, 0xF4};
    // Takes the last match, not the first. If an instruction itself ends in F4, seven such bytes
    // stand in a row; the first match would cut that byte off, the last one keeps it.
    auto end = std::find_end(bytes.begin(), bytes.end(), std::begin(marker), std::end(marker));
    *ok = *ok && end != bytes.end();
    // Drops the marker along with the padding behind it. Without a marker, end is the end of the
    // bytes and nothing is erased.
    bytes.erase(end, bytes.end());
    return bytes;
}

TEST(Encoder, BytesEqualTheAssemblers) {
#ifdef _WIN32
    GTEST_SKIP() << "the reference assembler runs on the build host";
#endif
    // Only a missing assembler skips the test; an instruction it rejects later is a failure.
    if (std::system("i686-w64-mingw32-as --version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "i686-w64-mingw32-as not installed";
    for (const EncodeCase& c : Cases()) {
        bool ok;
        std::vector<uint8_t> expected = Assemble(c.assembly, &ok);
        // Stops at text the assembler rejects, so a mistake in the table is not reported as wrong
        // encoder output.
        ASSERT_TRUE(ok) << c.assembly;
        std::vector<uint8_t> actual = Encode(c.emit);
        // Compared as text, so a failure prints both byte sequences in hexadecimal.
        EXPECT_EQ(Hex(actual), Hex(expected)) << c.assembly;
    }
}

// Needs no assembler, so it also runs where the comparison above is skipped. The literals show the
// length choices: displacement 127 gives 8B 53 7F with one displacement byte, while 128 gives 8B
// 93 80 00 00 00 with four. Loading -1 takes the three bytes of or ecx, -1 rather than the five of
// a mov, and adding 1 to ESI is the single byte 46.
TEST(Encoder, DocumentedShortForms) {
    struct Fixed {
        std::vector<uint8_t> bytes;
        std::function<void(JitCompileState*)> emit;
    };
    const Fixed fixed[] = {
        {{0x8B, 0x45, 0x00}, [](auto* s) { EmitLoad(s, EAX, Ind(EBP)); }},
        {{0x8B, 0x44, 0x24, 0x08}, [](auto* s) { EmitLoad(s, EAX, MemOperand(ESP, 8)); }},
        {{0x83, 0xC9, 0xFF}, [](auto* s) { EmitLoad(s, ECX, ConstOperand(-1)); }},
        {{0x46}, [](auto* s) { EmitAddImm(s, ESI, 1); }},
        {{0x8B, 0x53, 0x7F}, [](auto* s) { EmitLoad(s, EDX, MemOperand(EBX, 127)); }},
        {{0x8B, 0x93, 0x80, 0, 0, 0}, [](auto* s) { EmitLoad(s, EDX, MemOperand(EBX, 128)); }},
    };
    for (const Fixed& f : fixed) EXPECT_EQ(Hex(Encode(f.emit)), Hex(f.bytes));
}

TEST(Encoder, RegisterMaskTables) {
    // The tables have to be filled before the lookups below read them.
    BuildRegisterMaskTables();
    // An empty mask has no lowest bit; -1 cannot be mistaken for register 0.
    EXPECT_EQ(gRegisterMasks.lowestBit[0], -1);
    // 0x50 is binary 0101 0000, so bits 4 and 6 are set and the lower one is the answer.
    EXPECT_EQ(gRegisterMasks.lowestBit[0x50], 4);
    EXPECT_EQ(gRegisterMasks.bitCount[0x7F], 7);
    EXPECT_EQ(LowestSetBit(0x40), 6);
    // Bits 16 and 17 are set and the low 16 are clear, so the search must go beyond the low half
    // of the word.
    EXPECT_EQ(LowestSetBit(0x30000), 16);
}

#ifndef _WIN32
// The panic report goes to standard output; death tests read standard error.
void EncodeToStderr(const std::function<void(JitCompileState*)>& emit) {
    // Runs in the death test's child process, so the parent's standard output keeps its target.
    dup2(2, 1);
    Encode(emit);
}

TEST(EncoderDeathTest, RefusesWhatHasNoEncoding) {
    // Byte instructions on 32-bit x86 cannot name the low byte of ESI: its register number, 6,
    // means DH there. Encoding it anyway would silently store the wrong register.
    EXPECT_DEATH(EncodeToStderr([](auto* s) { EmitStore(s, MemOperand(EBX, 0, 1), ESI); }),
                 "\\*\\*\\* panic: \"JCodegen.cpp\", line [0-9]+: assertion failure");
    // The same limit on the loading side: number 7 means BH in a byte instruction, not the low
    // byte of EDI.
    EXPECT_DEATH(EncodeToStderr([](auto* s) { EmitLoad(s, EDI, MemOperand(EBX, 0, 1)); }),
                 "assertion failure");
    // The reg field of a ModRM byte covers the bits 0x38; 0x41 sets bits 0 and 6, both outside it.
    EXPECT_DEATH(EncodeToStderr([](auto* s) { EmitModRM(s, RegOperand(EAX), 0x41); }),
                 "assertion failure");
    // ESP cannot be an index register: its number, 4, in the index field of a SIB byte means that
    // there is no index.
    EXPECT_DEATH(EncodeToStderr([](auto* s) { EmitLoad(s, EAX, IndexedOperand(EBX, ESP, 0, 0)); }),
                 "assertion failure");
}
#endif

}  // namespace
