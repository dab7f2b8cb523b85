// Decoder texts, lengths and targets for the cases that matter, as one table; callbacks; slots.
#include <gtest/gtest.h>

#include <cstdio>

#include "CodeBuffer.h"

namespace {

// Feeds short machine-code strings, written as hex, to a decoder through CodeBuffer and checks
// what it reports. A test loads bytes at a start address, decodes there, and then reads text,
// length, flow bits, targets, operands or parts. Those readers take no address: they speak of the
// instruction decoded last, so the order of calls matters, and decodeNext carries on from wherever
// the previous decode ended. The kind of address, flat or segmented, chooses 32-bit or 16-bit
// decoding. Registers and symbols that the decoder asks for are planted in the buffer by the test.
constexpr uint32_t kBase = 0x401000;

// A flat address stands for 32-bit code in these tests. The default lets most calls decode at the
// spot where the bytes were loaded.
AddrValue at32(uint32_t a = kBase) {
    return flatAddr(a);
}
// A segmented address makes the decoder work in 16-bit mode. The split puts the high half of the
// flat value in the segment: 0x1FFF0 becomes segment 1, offset 0xFFF0, not a paragraph number
// times 16.
AddrValue at16(uint32_t a = kBase) {
    return segAddr(a);
}

// One row of input and expected output. The three text parts are joined by single spaces even when
// one is empty, so a line without a prefix starts with a space and one without operands ends with
// a space, as in " nop ".
struct Case {
    bool code16;
    const char* bytes;
    const char* text;  // "%s %s %s": prefix, mnemonic, operands
    unsigned length;
    // False for the "db n" rows. Their length still says how many bytes were taken as undefined,
    // such as 2 for FE 10, and is 0 when the code ends before the instruction does.
    bool decoded;
};

// clang-format off
const Case kCases[] = {
    // Prefixes and string instructions.
    {false, "F3 A4",             "rep movsb ",                     2, true},
    {false, "66 A5",             " movsw ",                        2, true},
    {false, "A5",                " movsd ",                        1, true},
    {true,  "A5",                " movsw ",                        1, true},
    {false, "F2 AE",             "repnz scasb ",                   2, true},
    {false, "F0 01 18",          "lock add [eax],ebx",             3, true},
    {false, "26 F3 A4",          "rep movsb ",                     3, true},
    {false, "F0 F3 90",          "rep nop ",                       3, true},  // the last repeat byte wins
    {false, "60",                " pushad ",                       1, true},
    {true,  "60",                " pusha ",                        1, true},
    {false, "66 9C",             " pushf ",                        2, true},
    // Sizes of conversions and counter jumps.
    {false, "66 98",             " cbw ",                          2, true},
    {false, "98",                " cwde ",                         1, true},
    {true,  "98",                " cbw ",                          1, true},
    {false, "99",                " cdq ",                          1, true},
    {false, "66 99",             " cwd ",                          2, true},
    {false, "E3 05",             " jecxz +0x05",                   2, true},
    {false, "67 E3 05",          " jcxz +0x05",                    3, true},
    {true,  "E3 FB",             " jcxz -0x05",                    2, true},
    // Undefined bytes.
    {false, "F1",                " db 1 ",                         1, false},
    {false, "D6",                " db 1 ",                         1, false},
    {false, "66 F1",             " db 2 ",                         2, false},
    {false, "0F 0B",             " db 2 ",                         2, false},
    {false, "0F 45 C0",          " db 1 ",                         1, false},  // row the map lacks
    {false, "FE 10",             " db 2 ",                         2, false},  // group /2 undefined
    {false, "0F 00 30",          " db 3 ",                         3, false},
    {false, "8D C0",             " db 2 ",                         2, false},  // lea of a register
    {false, "C4 C0",             " db 2 ",                         2, false},
    {false, "DD C8",             " db 2 ",                         2, false},  // x87 register form undefined
    {false, "D9 08",             " db 2 ",                         2, false},  // x87 memory form undefined
    {false, "B8 01",             " db 0 ",                         0, false},  // code ends inside
    {false, "66 67",             " db 0 ",                         0, false},
    // Memory operands and segments.
    {false, "8B 03",             " mov eax,[ebx]",                 2, true},
    {false, "8B 05 00 10 00 00", " mov eax,[0x00001000]",          6, true},
    {false, "8B 45 08",          " mov eax,[ebp+0x08]",            3, true},
    {false, "8B 45 F8",          " mov eax,[ebp-0x08]",            3, true},
    {false, "8B 85 00 01 00 00", " mov eax,[ebp+0x00000100]",      6, true},
    {false, "64 8B 40 04",       " mov eax,fs:[eax+0x04]",         4, true},
    {false, "3E 8B 45 08",       " mov eax,ds:[ebp+0x08]",         4, true},
    {false, "36 8B 00",          " mov eax,ss:[eax]",              3, true},
    {false, "3E 8B 00",          " mov eax,[eax]",                 3, true},
    {false, "26 8B 04 24",       " mov eax,es:[esp]",              4, true},
    {false, "64 8B C0",          " mov eax,fs:eax",                3, true},
    {false, "64 A1 00 10 00 00", " mov eax, fs:[0x00001000]",      6, true},
    {false, "A1 00 10 00 00",    " mov eax,[0x00001000]",          5, true},
    {false, "65 8B 05 00 10 00 00", " mov eax,gs:[0x00001000]",    7, true},
    {true,  "8B 02",             " mov ax,ss:[bp+si]",             2, true},
    {true,  "3E 8B 02",          " mov ax,[bp+si]",                3, true},
    {true,  "26 8B 42 04",       " mov ax,es:[bp+si+0x04]",        4, true},
    {true,  "8B 46 FE",          " mov ax,[bp-0x02]",              3, true},
    {true,  "8B 87 00 80",       " mov ax,[bx-0x8000]",            4, true},
    {true,  "8B 06 34 12",       " mov ax,[0x1234]",               4, true},
    {true,  "67 8B 04 24",       " mov ax,[esp]",                  4, true},
    {true,  "A1 34 12",          " mov ax,[0x00001234]",           3, true},
    // SIB forms.
    {false, "8B 44 24 04",       " mov eax,[esp+0x04]",            4, true},
    {false, "8B 04 9D 00 01 00 00", " mov eax,[ebx*4+0x00000100]", 7, true},
    {false, "8B 04 25 00 01 00 00", " mov eax,[0x00000100]",       7, true},
    {false, "8B 44 25 08",       " mov eax,[ebp+0x08]",            4, true},
    {false, "8B 44 1D F8",       " mov eax,[ebp+ebx-0x08]",        4, true},
    {false, "8B 04 1D 00 01 00 00", " mov eax,[ebx+0x00000100]",   7, true},
    {false, "8B 04 58",          " mov eax,[eax+ebx*2]",           3, true},
    {false, "8B 84 58 00 01 00 00", " mov eax,[eax+ebx*2+0x00000100]", 7, true},
    // Size words only where the size is ambiguous; sign-and-magnitude bytes.
    {false, "C6 00 05",          " mov byte ptr [eax],0x05",       3, true},
    {false, "66 C7 00 05 00",    " mov word ptr [eax],0x0005",     5, true},
    {false, "C7 00 05 00 00 00", " mov [eax],0x00000005",          6, true},
    {false, "83 00 FB",          " add dword ptr [eax],-0x05",     3, true},
    {false, "83 C0 FB",          " add eax,-0x05",                 3, true},
    {false, "83 C0 05",          " add eax,0x05",                  3, true},
    {false, "6A 80",             " push -0x80",                    2, true},
    {false, "6B C3 7F",          " imul eax,ebx,0x7f",             3, true},
    {false, "F6 00 05",          " test byte ptr [eax],0x05",      3, true},
    {false, "F7 00 05 00 00 00", " test [eax],0x00000005",         6, true},
    {false, "66 F7 C0 05 00",    " test ax,0x0005",                5, true},
    {false, "C1 64 24 04 03",    " shl dword ptr [esp+0x04],0x03", 5, true},
    {false, "D1 20",             " shl [eax],1",                   2, true},
    {false, "FF 00",             " inc [eax]",                     2, true},
    {false, "0F B6 00",          " movzx eax,[eax]",               3, true},
    {false, "C8 10 00 01",       " enter 0x0010,0x01",             4, true},
    {false, "D4 0A",             " aam 0x0a",                      2, true},
    {false, "CC",                " int 3",                         1, true},
    {false, "CD 21",             " int 0x21",                      2, true},
    // x87 memory and register forms.
    {false, "D8 00",             " fadd dword ptr [eax]",          2, true},
    {false, "DC 00",             " fadd qword ptr [eax]",          2, true},
    {false, "DB 28",             " fld tbyte ptr [eax]",           2, true},
    {false, "DF 20",             " fbld tbyte ptr [eax]",          2, true},
    {false, "DF 28",             " fild qword ptr [eax]",          2, true},
    {false, "DE 00",             " fiadd word ptr [eax]",          2, true},
    {false, "D9 28",             " fldcw word ptr [eax]",          2, true},
    {false, "D9 20",             " fldenv [eax]",                  2, true},
    {false, "DD 7D FC",          " fnstsw word ptr [ebp-0x04]",    3, true},
    {false, "D8 C1",             " fadd st(1)",                    2, true},
    {false, "DC C1",             " fadd st(1)",                    2, true},
    {false, "DC E9",             " fsub st(1)",                    2, true},
    {false, "D9 C9",             " fxch st(1)",                    2, true},
    {false, "DE C9",             " fmulp st(1)",                   2, true},
    {false, "DE D9",             " fcompp ",                       2, true},
    {false, "DA E9",             " fucompp ",                      2, true},
    {false, "D9 E8",             " fld1 ",                         2, true},
    {false, "D9 FF",             " fcos ",                         2, true},
    {false, "DB E3",             " fninit ",                       2, true},
    {false, "DF E0",             " fnstsw ax",                     2, true},
    {false, "9B",                " wait ",                         1, true},
    // Two-byte map and system registers.
    {false, "0F 20 C0",          " mov eax,cr0",                   3, true},
    {false, "0F 22 E8",          " mov cr5?,eax",                  3, true},
    {false, "0F 20 05",          " mov ebp,cr0",                   3, true},  // mod bits ignored
    {false, "0F 21 C8",          " mov eax,dr1",                   3, true},
    {false, "0F 24 D8",          " mov eax,tr3",                   3, true},
    {false, "8C F0",             " mov eax,hs?",                   2, true},
    {false, "0F A4 C3 04",       " shld ebx,eax,0x04",             4, true},
    {false, "0F A5 C3",          " shld ebx,eax,cl",               3, true},
    {false, "0F BA E0 05",       " bt eax,0x05",                   4, true},
    {false, "0F C7 08",          " cmpxchg8b [eax]",               3, true},
    {false, "0F C9",             " bswap ecx",                     2, true},
    {false, "0F 31",             " rdtsc ",                        2, true},
    {false, "0F 01 10",          " lgdt [eax]",                    3, true},
    {false, "0F 00 D8",          " ltr ax",                        3, true},
    {false, "0F 94 C0",          " setz al",                       3, true},
    // Branches without symbols: relative displacements; far pointers.
    {false, "EB FE",             " jmp -0x02",                     2, true},
    {false, "74 10",             " jz +0x10",                      2, true},
    {false, "0F 85 00 01 00 00", " jnz +0x00000100",               6, true},
    {false, "66 E9 00 01",       " jmp +0x0100",                   4, true},
    {false, "9A 44 33 22 11 00 20", " call 0x2000:11223344",       7, true},
    {true,  "EA 00 10 00 08",    " jmp 0x0800:1000",               5, true},
    {false, "FF 15 00 20 40 00", " call [0x00402000]",             6, true},
    {false, "C2 08 00",          " ret 0x0008",                    3, true},
};
// clang-format on

// The opcode maps hold what the instruction set documents: 242 instructions, the 0x0F escape,
// 11 prefixes and 2 undefined bytes in the one-byte map; 144 operand codes; 267 mnemonics.
TEST(DisassemblerTables, MapsHaveTheDocumentedShape) {
    using namespace dbk::instdesc;
    const Tables& t = tables();
    // Indexed directly by the entry's kind, so the kinds must stay within 0 to 3; a fifth kind
    // needs a larger array.
    int counts[4] = {};
    for (const OpcodeEntry& e : t.oneByte) counts[e.kind]++;
    // The four expected counts add up to 256 (242 + 1 + 11 + 2), one entry for each value of an
    // opcode byte. Moving a byte from one kind to another therefore changes two of them.
    EXPECT_EQ(counts[EK_Instr], 242);
    EXPECT_EQ(counts[EK_Escape], 1);
    EXPECT_EQ(counts[EK_Prefix], 11);
    EXPECT_EQ(counts[EK_Invalid], 2);
    EXPECT_EQ(t.oneByte[0xD6].kind, EK_Invalid);
    EXPECT_EQ(t.oneByte[0xF1].kind, EK_Invalid);
    EXPECT_EQ(int(AK_Count), 144);
    // The first and last names pin both ends of the mnemonic numbering, so an entry inserted or
    // dropped at either end shows up here.
    EXPECT_STREQ(mnemonic(kFirstMnemonic), "aaa");
    EXPECT_STREQ(mnemonic(kMnemonicCount - 1), "fsetpm");
    // Every row of the tables names a known mnemonic (an unknown name would read as "None").
    for (const OpcodeEntry& e : t.twoByte) EXPECT_TRUE(e.kind == EK_Invalid || e.mnem != 0);
    // Group rows are picked by further bits of the instruction and have undefined slots of their
    // own, such as FE /2, so an invalid entry may go without a mnemonic here as well.
    for (const auto& g : t.groups)
        for (const OpcodeEntry& e : g) EXPECT_TRUE(e.kind == EK_Invalid || e.mnem != 0);
}

// Runs the whole table without stopping at a failure; the bytes streamed into each expectation
// tell which row went wrong.
TEST(DisassemblerCases, TableOfEdgeCases) {
    for (const Case& c : kCases) {
        // A new buffer for each row keeps the bytes and decode state of one case from reaching the
        // next.
        CodeBuffer d;
        d.load(kBase, c.bytes);
        AddrValue a = c.code16 ? at16() : at32();
        // Must come before the two checks below: rendering the text is what decodes the
        // instruction, and length and isDecoded then report on that decode.
        EXPECT_EQ(d.text(a), c.text) << c.bytes;
        EXPECT_EQ(d.length(), c.length) << c.bytes;
        EXPECT_EQ(d.isDecoded(), c.decoded ? 1 : 0) << c.bytes;
    }
}

// Control-transfer and flag bits that the stepping commands rely on.
TEST(DisassemblerCases, ControlTransferBits) {
    // The flow bits are compared as a whole, so a surplus bit fails just like a missing one.
    struct Row {
        const char* bytes;
        uint8_t ctl;
        // Returns is 1 where control is expected to come back to the following instruction, as
        // after a call or an interrupt. A conditional jump has 0 there although it may fall
        // through, and CE is both conditional and returning.
        int conditional, returns;
    };
    using namespace dbk::instdesc;
    // The target bit tells where the destination is found: in the instruction itself for E8, in
    // memory for FF 10, and for C3 and CF in memory too, since the return address lies on the
    // stack. CD 21 has neither bit.
    const Row rows[] = {
        {"E8 00 00 00 00", CT_Call | CT_TargetOperand, 0, 1},
        {"FF 10", CT_Call | CT_TargetMemory, 0, 1},
        {"CD 21", CT_Call, 0, 1},
        {"CE", CT_Call, 1, 1},
        {"74 00", CT_CondJump | CT_TargetOperand, 1, 0},
        {"E2 00", CT_CondJump | CT_TargetOperand, 1, 0},
        {"EB 00", CT_Jump | CT_TargetOperand, 0, 0},
        {"FF 25 00 00 00 00", CT_Jump | CT_TargetMemory, 0, 0},
        {"C3", CT_Return | CT_TargetMemory, 0, 0},
        {"CF", CT_Return | CT_TargetMemory, 0, 0},
        {"8B C0", 0, 0, 0},
    };
    for (const Row& r : rows) {
        CodeBuffer d;
        d.load(kBase, r.bytes);
        d.decode(at32());
        EXPECT_EQ(d.controlTransfer(), r.ctl) << r.bytes;
        EXPECT_EQ(d.isConditional(), r.conditional) << r.bytes;
        EXPECT_EQ(d.returnsToNext(), r.returns) << r.bytes;
    }
}

// Covers the ways a destination is worked out: from the end of the instruction, from a pointer
// inside it, or by reading memory. Kind 0 is the answer when there is no destination to give.
TEST(DisassemblerTargets, RelativeFarAndMemoryTargets) {
    CodeBuffer d;
    // call +0x10; jmp short back to itself; 16-bit near jump that wraps; far call.
    d.load(kBase, "E8 10 00 00 00 EB FE");
    d.decode(at32());
    // The displacement counts from the end of the five-byte call: 0x401000 + 5 + 0x10 = 0x401015.
    EXPECT_EQ(str(d.branchTarget()), str(at32(kBase + 5 + 0x10)));
    d.decodeNext();
    // EB FE starts at offset 5 and ends at 7; the displacement of -2 leads back to 5, its own
    // first byte.
    EXPECT_EQ(str(d.branchTarget()), str(at32(kBase + 5)));

    CodeBuffer w;
    w.load(0x1FFF0, "E9 20 00");  // at 1000:fff0 (flat 0x1fff0 as segment 1, offset 0xfff0)
    w.decode(at16(0x1FFF0));
    // The offset is 0xFFF0 + 3 + 0x20 = 0x10013, which is cut to 0x0013 while the segment stays 1,
    // giving flat 0x10013. Without the wrap the result would be 0x20013.
    EXPECT_EQ(str(w.branchTarget()), str(at16(0x10013)));

    CodeBuffer f;
    f.load(kBase, "9A 44 33 22 11 00 20");
    f.decode(at32());
    AddrValue t = f.branchTarget();
    // The pointer is stored offset first and low byte first: 44 33 22 11 is the offset 0x11223344,
    // and 00 20 is the segment 0x2000.
    EXPECT_EQ(t.segment, 0x2000);
    EXPECT_EQ(t.offset, 0x11223344u);

    // call [eax+4] reads the target through the code callback; fs-relative has none.
    CodeBuffer m;
    // Two calls of three bytes each, then data. With eax pointing at offset 6, [eax+4] is offset
    // 10, where the bytes 78 56 34 12 hold 0x12345678.
    m.load(kBase, "FF 50 04 64 FF 10 00 00 00 00 78 56 34 12");
    m.regs[17] = kBase + 6;  // eax
    m.decode(at32());
    EXPECT_EQ(str(m.branchTarget()), str(at32(0x12345678)));
    m.decodeNext();
    // The base of fs is not known to the decoder, so it gives no target rather than reading memory
    // at eax as if the segment were flat.
    EXPECT_EQ(m.branchTarget().kind, 0);

    CodeBuffer n;
    n.load(kBase, "8B C0");
    n.decode(at32());
    EXPECT_EQ(n.branchTarget().kind, 0);
}

TEST(DisassemblerSymbols, CallbackNamesTargetsAndAddresses) {
    CodeBuffer d;
    // Four instructions, at offsets 0, 5, 10 and 16. The last three use 0x402000 as a direct
    // address, as a ModRM displacement, and as a displacement added to a register.
    d.load(kBase, "E8 10 00 00 00 A1 00 20 40 00 8B 05 00 20 40 00 8B 80 00 20 40 00");
    // Keyed by the resolved target, not by the displacement: 5 + 0x10 = 0x15.
    d.symbols[kBase + 0x15] = "_main";
    d.symbols[0x402000] = "_counter";
    EXPECT_EQ(d.text(at32()), " call _main");
    EXPECT_EQ(d.text(at32(kBase + 5)), " mov eax,[_counter]");
    EXPECT_EQ(d.text(at32(kBase + 10)), " mov eax,[_counter]");
    // A displacement is looked up even next to a base register, so the name replaces the number
    // while the register stays in front.
    EXPECT_EQ(d.text(at32(kBase + 16)), " mov eax,[eax+_counter]");
}

// Walks one byte string from instruction to instruction, so the steps depend on each other: an
// added or removed decodeNext shifts all later expectations.
TEST(DisassemblerSlots, TextsOperandsPartsAndOptions) {
    CodeBuffer d;
    // Six instructions, at offsets 0, 5, 7, 12, 15 and 18. Offset 5, the rep movsd, is also
    // written out as kBase + 5 further down and must be kept in step with these bytes.
    d.load(kBase, "64 8B 44 24 04 F3 A5 68 78 56 34 12 89 43 04 64 8B 00 64 88 00");
    d.decode(at32());
    EXPECT_EQ(d.operandCount(), 2);
    char buf[64];
    d.operandText(0, buf, sizeof buf);
    EXPECT_STREQ(buf, "eax");
    d.operandText(1, buf, sizeof buf);
    EXPECT_STREQ(buf, "fs:[esp+0x04]");
    // An operand number past the last one yields an empty string, not the old contents of the
    // buffer.
    d.operandText(2, buf, sizeof buf);
    EXPECT_STREQ(buf, "");
    // Parts: one prefix, one opcode byte, ModRM and SIB, a byte displacement, no immediate.
    const unsigned lengths[5] = {1, 1, 2, 1, 0};
    for (int n = 0; n < 5; n++) {
        AddrValue p;
        // A value that no part has, so a call that reports success without setting the length is
        // noticed.
        unsigned len = 99;
        // A part that is absent still succeeds, with length 0, as the immediate does here. The
        // five lengths 1, 1, 2, 1 and 0 add up to the five bytes of the instruction. Only a number
        // outside 0 to 4 is refused, as tested below.
        ASSERT_TRUE(d.part(n, p, len));
        EXPECT_EQ(len, lengths[n]) << n;
    }
    AddrValue p;
    unsigned len;
    EXPECT_FALSE(d.part(5, p, len));

    // Buffers: texts are cut to the buffer less one; the full text is written only whole.
    d.decodeNext();
    // The string move works on implied registers, which are not counted as operands.
    EXPECT_EQ(d.operandCount(), 0);
    char small[4];
    // "movsd" does not fit into four bytes: three letters and the terminator are stored, and the
    // return value is the number of letters written, not the full length.
    EXPECT_EQ(d.mnemonicText(small, sizeof small), 3u);
    EXPECT_STREQ(small, "mov");
    d.prefixText(buf, sizeof buf);
    EXPECT_STREQ(buf, "rep");
    char line[16];
    // The filler shows whether the refused call below wrote anything.
    std::memset(line, 'x', sizeof line);
    EXPECT_EQ(d.instructionText(at32(kBase + 5), line, 11), 0u);  // "rep movsd " needs 11
    EXPECT_EQ(line[0], 'x');
    // The same ten-character line that got nothing with size 11 is stored whole with size 12, and
    // the result is its length without the terminator. This call names the address again, so the
    // next decodeNext still goes on to the push at offset 7.
    EXPECT_EQ(d.instructionText(at32(kBase + 5), line, 12), 10u);
    EXPECT_STREQ(line, "rep movsd ");

    // The first operand with a known value or address: the immediate of a push, the address
    // of a store, the value of a register.
    uint32_t value = 0;
    unsigned size = 0;
    d.decodeNext();
    ASSERT_EQ(d.knownOperand(value, size), 1);
    EXPECT_EQ(value, 0x12345678u);
    EXPECT_EQ(size, 4u);
    // The numbers are the decoder's own register indexes. Both values have to be set before
    // knownOperand asks for them.
    d.regs[20] = 0x2000;  // ebx
    d.regs[17] = 0x1111;  // eax
    d.decodeNext();
    ASSERT_EQ(d.knownOperand(value, size), 1);
    // For a memory operand the value is its address, 0x2000 + 4, not what is stored there.
    EXPECT_EQ(value, 0x2004u);
    d.decodeNext();  // mov eax,fs:[eax]: the fs-relative address is unknown, eax is known
    ASSERT_EQ(d.knownOperand(value, size), 1);
    EXPECT_EQ(value, 0x1111u);
    EXPECT_EQ(size, 4u);
    d.decodeNext();  // mov fs:[eax],al
    EXPECT_EQ(d.knownOperand(value, size), 1);
    // The destination is fs-relative and therefore skipped. A size of 1 shows that the answer came
    // from al, the second operand.
    EXPECT_EQ(size, 1u);

    // The call gives back 0 and leaves its message in misuseText, so the two checks belong in this
    // order.
    EXPECT_EQ(d.unsupported(), 0);
    EXPECT_EQ(d.misuseText, "Don't call this API");
    d.setOption(7);
    EXPECT_EQ(d.option(), 7u);
}

// Each navigation call returns the address of the instruction it has just decoded and makes it the
// current one, from which the next call starts.
TEST(DisassemblerSlots, DecodeNavigation) {
    CodeBuffer d;
    d.load(kBase, "90 EB 02 90 90 C3");
    EXPECT_EQ(str(d.decodeAt(at32())), str(at32()));
    EXPECT_EQ(str(d.decodeNext()), str(at32(kBase + 1)));
    // The jump at offset 1 is two bytes long and skips two more, so its target is offset 5, the
    // ret.
    EXPECT_EQ(str(d.decodeTarget()), str(at32(kBase + 5)));
    char m[16];
    d.mnemonicText(m, sizeof m);
    EXPECT_STREQ(m, "ret");
    // Instructions differ in length, so going back means finding a start that leads up to the
    // current address. Here it is the one-byte nop at offset 4.
    EXPECT_EQ(str(d.decodePrev()), str(at32(kBase + 4)));
    // Unreadable code: length 0, not decoded, empty texts.
    EXPECT_EQ(d.decode(at32(kBase + 100)), 0u);
    EXPECT_EQ(d.isDecoded(), 0);
    char ops[16];
    EXPECT_EQ(d.operandsText(ops, sizeof ops), 0u);
    d.mnemonicText(m, sizeof m);
    // The mnemonic is the one text that is not empty after a failed decode: it reads "db" with the
    // length 0.
    EXPECT_STREQ(m, "db 0");
}

}  // namespace
