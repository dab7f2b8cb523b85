// instdesc: the decoder's tables, built once from the opcode maps written out below.
#include "instdesc.h"

#include <cassert>
#include <cstring>
#include <string>
#include <string_view>

namespace dbk::instdesc {

namespace {

// clang-format off
const char* const kMnemonics[kMnemonicCount] = {
    "None", "Grp1", "Grp2", "Grp3", "Grp4", "Grp5", "Grp6", "Grp7", "Grp8",
    "Cop1", "Cop2", "Cop3", "Cop4", "Cop5", "Cop6", "Cop7", "Cop8",
    "Cop2a", "Cop2b", "Cop2c", "Cop2d", "Cop2e", "Cop3a", "Cop4a", "Cop7a", "Cop8a",
    "aaa", "aad", "aam", "aas", "adc", "add", "and", "arpl", "bound", "bsf", "bsr", "bswap",
    "bt", "btc", "btr", "bts", "call", "cbw", "clc", "cld", "cli", "clts", "cmc", "cmp",
    "cmpsb", "$cmps", "cmpxchg", "cmpxchg8b", "cpuid", "%cw", "daa", "das", "dec", "div",
    "enter", "hlt", "idiv", "imul", "in", "inc", "insb", "$ins", "int", "into", "invd",
    "invlpg", "iret", "jb", "jbe", "jcxz", "jl", "jle", "jmp", "jnb", "jnbe", "jnl", "jnle",
    "jno", "jnp", "jns", "jnz", "jo", "jp", "js", "jz", "lahf", "lar", "lds", "lea", "leave",
    "les", "lfs", "lgdt", "lgs", "lidt", "lldt", "lmsw", "lodsb", "$lods", "loop", "loope",
    "loopne", "lsl", "lss", "ltr", "mov", "movb", "movsb", "movsx", "$movs", "movzx", "mul",
    "neg", "nop", "not", "or", "out", "outsb", "$outs", "pop", "@popa", "@popf", "push",
    "@pusha", "@pushf", "rcl", "rcr", "rdmsr", "rdtsc", "ret", "rol", "ror", "rsm", "sahf",
    "sar", "sbb", "scasb", "$scas", "setb", "setbe", "setl", "setle", "setnb", "setnbe",
    "setnl", "setnle", "setno", "setnp", "setns", "setnz", "seto", "setp", "sets", "setz",
    "sgdt", "shl", "shld", "shr", "shrd", "sidt", "sldt", "smsw", "stc", "std", "sti",
    "stosb", "$stos", "str", "sub", "test", "verr", "verw", "wait", "wbinvd", "wrmsr",
    "xadd", "xchg", "xlat", "xor", "f2xm1", "fabs", "fadd", "faddp", "fiadd", "fbld",
    "fbstp", "fchs", "fclex", "fnclex", "fcom", "fcomp", "fcompp", "fcos", "fdecstp",
    "fdiv", "fdivp", "fidiv", "fdivr", "fdivrp", "fidivr", "ffree", "ficom", "ficomp",
    "fild", "fincstp", "fninit", "fist", "fistp", "fld", "fld1", "fldl2t", "fldl2e", "fldpi",
    "fldlg2", "fldln2", "fldz", "fldcw", "fldenv", "fmul", "fmulp", "fimul", "fnop",
    "fpatan", "fprem", "fprem1", "fptan", "frndint", "frstor", "fsave", "fnsave", "fscale",
    "fsin", "fsincos", "fsqrt", "fst", "fstp", "fstcw", "fnstcw", "fstenv", "fnstenv",
    "fstsw", "fnstsw", "fsub", "fsubp", "fisub", "fsubr", "fsubrp", "fisubr", "ftst",
    "fucom", "fucomp", "fucompp", "fwait", "fxam", "fxch", "fxtract", "fyl2x", "fyl2xp1",
    "feni", "fdisi", "fsetpm",
};

// Register numbers as the register-value callback takes them: 1-8 byte registers, 9-16 word
// registers, 17-24 dword registers, 41-46 segment registers.
const OperandDesc kOperands[AK_Count] = {
    {OK_None, 0, 0, 0, "None"},
    {OK_Hidden, 1, 1, 0, "quiet_al"}, {OK_Hidden, 1, 3, 0, "quiet_dl"},
    {OK_Reg, 1, 1, 0, "al"}, {OK_Reg, 1, 2, 0, "cl"}, {OK_Reg, 1, 3, 0, "dl"}, {OK_Reg, 1, 4, 0, "bl"},
    {OK_Reg, 1, 5, 0, "ah"}, {OK_Reg, 1, 6, 0, "ch"}, {OK_Reg, 1, 7, 0, "dh"}, {OK_Reg, 1, 8, 0, "bh"},
    {OK_Hidden, 2, 9, 0, "quiet_ax"}, {OK_Hidden, 2, 11, 0, "quiet_dx"},
    {OK_Reg, 2, 9, 0, "ax"}, {OK_Reg, 2, 10, 0, "cx"}, {OK_Reg, 2, 11, 0, "dx"}, {OK_Reg, 2, 12, 0, "bx"},
    {OK_Reg, 2, 13, 0, "sp"}, {OK_Reg, 2, 14, 0, "bp"}, {OK_Reg, 2, 15, 0, "si"}, {OK_Reg, 2, 16, 0, "di"},
    {OK_Hidden, 3, 17, 0, "quiet_eax"}, {OK_Hidden, 3, 19, 0, "quiet_edx"},
    {OK_Reg, 3, 17, 0, "eax"}, {OK_Reg, 3, 18, 0, "ecx"}, {OK_Reg, 3, 19, 0, "edx"}, {OK_Reg, 3, 20, 0, "ebx"},
    {OK_Reg, 3, 21, 0, "esp"}, {OK_Reg, 3, 22, 0, "ebp"}, {OK_Reg, 3, 23, 0, "esi"}, {OK_Reg, 3, 24, 0, "edi"},
    {OK_Hidden, 4, 0, 0, "quiet_eAX"}, {OK_Hidden, 4, 0, 0, "quiet_eDX"},
    {OK_Reg, 4, 0, 0, "eAX"}, {OK_Reg, 4, 1, 0, "eCX"}, {OK_Reg, 4, 2, 0, "eDX"}, {OK_Reg, 4, 3, 0, "eBX"},
    {OK_Reg, 4, 4, 0, "eSP"}, {OK_Reg, 4, 5, 0, "eBP"}, {OK_Reg, 4, 6, 0, "eSI"}, {OK_Reg, 4, 7, 0, "eDI"},
    {OK_Reg, 4, 0, 0, "eAXal"}, {OK_Reg, 4, 1, 0, "eCXcl"}, {OK_Reg, 4, 2, 0, "eDXdl"}, {OK_Reg, 4, 3, 0, "eBXbl"},
    {OK_Reg, 4, 4, 0, "eSPah"}, {OK_Reg, 4, 5, 0, "eBPch"}, {OK_Reg, 4, 6, 0, "eSIdh"}, {OK_Reg, 4, 7, 0, "eDIbh"},
    {OK_Reg, 2, 41, 0, "es"}, {OK_Reg, 2, 42, 0, "cs"}, {OK_Reg, 2, 43, 0, "ss"}, {OK_Reg, 2, 44, 0, "ds"},
    {OK_Reg, 2, 45, 0, "fs"}, {OK_Reg, 2, 46, 0, "gs"}, {OK_Reg, 2, 0, 0, "hs?"}, {OK_Reg, 2, 0, 0, "is?"},
    {OK_Reg, 3, 0, 0, "cr0"}, {OK_Reg, 3, 0, 0, "cr1"}, {OK_Reg, 3, 0, 0, "cr2"}, {OK_Reg, 3, 0, 0, "cr3"},
    {OK_Reg, 3, 0, 0, "cr4"}, {OK_Reg, 3, 0, 0, "cr5?"}, {OK_Reg, 3, 0, 0, "cr6?"}, {OK_Reg, 3, 0, 0, "cr7?"},
    {OK_Reg, 3, 0, 0, "dr0"}, {OK_Reg, 3, 0, 0, "dr1"}, {OK_Reg, 3, 0, 0, "dr2"}, {OK_Reg, 3, 0, 0, "dr3"},
    {OK_Reg, 3, 0, 0, "dr4"}, {OK_Reg, 3, 0, 0, "dr5"}, {OK_Reg, 3, 0, 0, "dr6"}, {OK_Reg, 3, 0, 0, "dr7"},
    {OK_Reg, 3, 0, 0, "tr0?"}, {OK_Reg, 3, 0, 0, "tr1?"}, {OK_Reg, 3, 0, 0, "tr2?"}, {OK_Reg, 3, 0, 0, "tr3"},
    {OK_Reg, 3, 0, 0, "tr4"}, {OK_Reg, 3, 0, 0, "tr5"}, {OK_Reg, 3, 0, 0, "tr6"}, {OK_Reg, 3, 0, 0, "tr7"},
    {OK_Const, 0, 1, 0, "1"}, {OK_Const, 0, 3, 0, "3"},
    {OK_FarPtr, 4, 0, OF_Target, "Ap"}, {OK_FarPtr, 2, 0, OF_Target, "Ap16"}, {OK_FarPtr, 3, 0, OF_Target, "Ap32"},
    {OK_RegField, 3, RT_Ctrl, 0, "Cd"}, {OK_RegField, 3, RT_Debug, 0, "Dd"},
    {OK_ModRM, 1, 0, OF_SegAffected, "Eb"}, {OK_ModRM, 2, 0, OF_SegAffected, "Ew"},
    {OK_ModRM, 3, 0, OF_SegAffected, "Ed"}, {OK_ModRM, 4, 0, OF_SegAffected, "Ev"},
    {OK_ModRM, 5, 0, OF_SegAffected, "En"}, {OK_ModRM, 6, 0, OF_SegAffected, "Ef"},
    {OK_ModRM, 6, 0, OF_SegAffected | OF_Target | OF_MemOnly, "Ep"},
    {OK_Hidden, 2, 0, 0, "Fw"}, {OK_Hidden, 3, 0, 0, "Fd"}, {OK_Hidden, 4, 0, 0, "Fv"},
    {OK_RegField, 1, RT_Byte, 0, "Gb"}, {OK_RegField, 2, RT_Word, 0, "Gw"},
    {OK_RegField, 3, RT_Dword, 0, "Gd"}, {OK_RegField, 4, RT_Dword, 0, "Gv"},
    {OK_Imm, 1, 0, 0, "Ib"}, {OK_Imm, 1, 1, 0, "Isb"}, {OK_Imm, 2, 0, 0, "Iw"},
    {OK_Imm, 3, 0, 0, "Id"}, {OK_Imm, 4, 0, 0, "Iv"}, {OK_MemOffset, 3, 0, 0, "Iu"},
    {OK_Rel, 1, 0, OF_Target, "Jb"}, {OK_Rel, 2, 0, OF_Target, "Jw"},
    {OK_Rel, 3, 0, OF_Target, "Jd"}, {OK_Rel, 4, 0, OF_Target, "Jv"},
    {OK_ModRM, 5, 0, OF_SegAffected | OF_MemOnly, "M_"}, {OK_ModRM, 5, 0, OF_SegAffected | OF_MemOnly, "Ma"},
    {OK_ModRM, 5, 0, OF_SegAffected | OF_MemOnly, "Mn"}, {OK_ModRM, 6, 0, OF_SegAffected | OF_MemOnly, "Mf"},
    {OK_ModRM, 6, 0, OF_SegAffected | OF_MemOnly, "Mp"}, {OK_ModRM, 6, 0, OF_SegAffected | OF_MemOnly, "Ms"},
    {OK_ModRM, 2, 0, OF_SegAffected | OF_MemOnly, "Mw"}, {OK_ModRM, 3, 0, OF_SegAffected | OF_MemOnly, "Md"},
    {OK_ModRM, 8, 0, OF_SegAffected | OF_MemOnly, "Ml"}, {OK_ModRM, 10, 0, OF_SegAffected | OF_MemOnly, "M4"},
    {OK_ModRM, 11, 0, OF_SegAffected | OF_MemOnly, "M8"}, {OK_ModRM, 12, 0, OF_SegAffected | OF_MemOnly, "MX"},
    {OK_ModRM, 9, 0, OF_SegAffected | OF_MemOnly, "Mx"},
    {OK_MemOffset, 1, 0, OF_SegAffected, "Ob"}, {OK_MemOffset, 2, 0, OF_SegAffected, "Ow"},
    {OK_MemOffset, 3, 0, OF_SegAffected, "Od"}, {OK_MemOffset, 4, 0, OF_SegAffected, "Ov"},
    {OK_RmReg, 2, RT_Word, 0, "Rw"}, {OK_RmReg, 3, RT_Dword, 0, "Rd"},
    {OK_RegField, 2, RT_Seg, 0, "Sw"}, {OK_RegField, 3, RT_Test, 0, "Td"},
    {OK_Hidden, 1, 0, OF_SegAffected, "Xb"}, {OK_Hidden, 2, 0, OF_SegAffected, "Xw"},
    {OK_Hidden, 3, 0, OF_SegAffected, "Xd"}, {OK_Hidden, 4, 0, OF_SegAffected, "Xv"},
    {OK_Hidden, 1, 0, OF_EsSeg, "Yb"}, {OK_Hidden, 2, 0, OF_EsSeg, "Yw"},
    {OK_Hidden, 3, 0, OF_EsSeg, "Yd"}, {OK_Hidden, 4, 0, OF_EsSeg, "Yv"},
    {OK_StReg, 12, 0, 0, "ZX"}, {OK_StImplicit, 12, 0, 0, "0X"}, {OK_StImplicit, 12, 1, 0, "1X"},
};

// The one-byte map. "=" rows are groups or coprocessor tables; "!" rows are prefixes
// (segment number or lock/repeat code, or "opsize"/"addrsize"); empty rows are invalid.
const char* const kOneByte[256] = {
    /*00*/ "add Eb,Gb", "add Ev,Gv", "add Gb,Eb", "add Gv,Ev", "add al,Ib", "add eAX,Iv", "push es", "pop es",
    /*08*/ "or Eb,Gb", "or Ev,Gv", "or Gb,Eb", "or Gv,Ev", "or al,Ib", "or eAX,Iv", "push cs", "escape",
    /*10*/ "adc Eb,Gb", "adc Ev,Gv", "adc Gb,Eb", "adc Gv,Ev", "adc al,Ib", "adc eAX,Iv", "push ss", "pop ss",
    /*18*/ "sbb Eb,Gb", "sbb Ev,Gv", "sbb Gb,Eb", "sbb Gv,Ev", "sbb al,Ib", "sbb eAX,Iv", "push ds", "pop ds",
    /*20*/ "and Eb,Gb", "and Ev,Gv", "and Gb,Eb", "and Gv,Ev", "and al,Ib", "and eAX,Iv", "!seg 1", "daa",
    /*28*/ "sub Eb,Gb", "sub Ev,Gv", "sub Gb,Eb", "sub Gv,Ev", "sub al,Ib", "sub eAX,Iv", "!seg 2", "das",
    /*30*/ "xor Eb,Gb", "xor Ev,Gv", "xor Gb,Eb", "xor Gv,Ev", "xor al,Ib", "xor eAX,Iv", "!seg 3", "aaa",
    /*38*/ "cmp Eb,Gb", "cmp Ev,Gv", "cmp Gb,Eb", "cmp Gv,Ev", "cmp al,Ib", "cmp eAX,Iv", "!seg 4", "aas",
    /*40*/ "inc eAX", "inc eCX", "inc eDX", "inc eBX", "inc eSP", "inc eBP", "inc eSI", "inc eDI",
    /*48*/ "dec eAX", "dec eCX", "dec eDX", "dec eBX", "dec eSP", "dec eBP", "dec eSI", "dec eDI",
    /*50*/ "push eAX", "push eCX", "push eDX", "push eBX", "push eSP", "push eBP", "push eSI", "push eDI",
    /*58*/ "pop eAX", "pop eCX", "pop eDX", "pop eBX", "pop eSP", "pop eBP", "pop eSI", "pop eDI",
    /*60*/ "@pusha", "@popa", "bound Gv,Ma", "arpl Ew,Gw", "!seg 5", "!seg 6", "!opsize", "!addrsize",
    /*68*/ "push Iv", "imul Gv,Ev,Iv", "push Isb", "imul Gv,Ev,Isb", "insb Yb,quiet_dx", "$ins Yv,quiet_dx", "outsb quiet_dx,Xb", "$outs quiet_dx,Xv",
    /*70*/ "jo Jb", "jno Jb", "jb Jb", "jnb Jb", "jz Jb", "jnz Jb", "jbe Jb", "jnbe Jb",
    /*78*/ "js Jb", "jns Jb", "jp Jb", "jnp Jb", "jl Jb", "jnl Jb", "jle Jb", "jnle Jb",
    /*80*/ "=Grp1 Eb,Ib", "=Grp1 Ev,Iv", "=Grp1 Eb,Ib", "=Grp1 Ev,Isb", "test Eb,Gb", "test Ev,Gv", "xchg Eb,Gb", "xchg Ev,Gv",
    /*88*/ "mov Eb,Gb", "mov Ev,Gv", "mov Gb,Eb", "mov Gv,Ev", "mov Ev,Sw", "lea Gv,M_", "mov Sw,Ev", "pop Ev",
    /*90*/ "nop", "xchg eCX,eAX", "xchg eDX,eAX", "xchg eBX,eAX", "xchg eSP,eAX", "xchg eBP,eAX", "xchg eSI,eAX", "xchg eDI,eAX",
    /*98*/ "cbw", "%cw", "call Ap", "wait", "@pushf Fv", "@popf Fv", "sahf", "lahf",
    /*A0*/ "mov al,Ob", "mov eAX,Ov", "mov Ob,al", "mov Ov,eAX", "movsb Yb,Xb", "$movs Yv,Xv", "cmpsb Xb,Yb", "$cmps Xv,Yv",
    /*A8*/ "test al,Ib", "test eAX,Iv", "stosb Yb,quiet_al", "$stos Yv,quiet_eAX", "lodsb quiet_al,Xb", "$lods quiet_eAX,Xv", "scasb quiet_al,Yb", "$scas quiet_eAX,Yv",
    /*B0*/ "mov al,Ib", "mov cl,Ib", "mov dl,Ib", "mov bl,Ib", "mov ah,Ib", "mov ch,Ib", "mov dh,Ib", "mov bh,Ib",
    /*B8*/ "mov eAX,Iv", "mov eCX,Iv", "mov eDX,Iv", "mov eBX,Iv", "mov eSP,Iv", "mov eBP,Iv", "mov eSI,Iv", "mov eDI,Iv",
    /*C0*/ "=Grp2 Eb,Ib", "=Grp2 Ev,Ib", "ret Iw", "ret", "les Gv,Mp", "lds Gv,Mp", "mov Eb,Ib", "mov Ev,Iv",
    /*C8*/ "enter Iw,Ib", "leave", "ret Iw", "ret", "int 3", "int Ib", "into", "iret",
    /*D0*/ "=Grp2 Eb,1", "=Grp2 Ev,1", "=Grp2 Eb,cl", "=Grp2 Ev,cl", "aam Ib", "aad Ib", "", "xlat",
    /*D8*/ "=Cop1", "=Cop2", "=Cop3", "=Cop4", "=Cop5", "=Cop6", "=Cop7", "=Cop8",
    /*E0*/ "loopne Jb", "loope Jb", "loop Jb", "jcxz Jb", "in al,Ib", "in eAX,Ib", "out Ib,al", "out Ib,eAX",
    /*E8*/ "call Jv", "jmp Jv", "jmp Ap", "jmp Jb", "in al,dx", "in eAX,dx", "out dx,al", "out dx,eAX",
    /*F0*/ "!rep 1", "", "!rep 2", "!rep 3", "hlt", "cmc", "=Grp3 Eb", "=Grp3 Ev",
    /*F8*/ "clc", "stc", "cli", "sti", "cld", "std", "=Grp4 Eb", "=Grp5",
};

// The two-byte map (second bytes 0x00-0x0F, 0x20-0x3F, 0x80-0xCF).
const char* const kTwoByte[128] = {
    /*00*/ "=Grp6", "=Grp7", "lar Gv,Ev", "lsl Gv,Ev", "", "", "clts", "",
    /*08*/ "invd", "wbinvd", "", "", "", "", "", "",
    /*20*/ "mov Rd,Cd", "mov Rd,Dd", "mov Cd,Rd", "mov Dd,Rd", "mov Rd,Td", "", "mov Td,Rd", "",
    /*28*/ "", "", "", "", "", "", "", "",
    /*30*/ "wrmsr", "rdtsc", "rdmsr", "", "", "", "", "",
    /*38*/ "", "", "", "", "", "", "", "",
    /*80*/ "jo Jv", "jno Jv", "jb Jv", "jnb Jv", "jz Jv", "jnz Jv", "jbe Jv", "jnbe Jv",
    /*88*/ "js Jv", "jns Jv", "jp Jv", "jnp Jv", "jl Jv", "jnl Jv", "jle Jv", "jnle Jv",
    /*90*/ "seto Eb", "setno Eb", "setb Eb", "setnb Eb", "setz Eb", "setnz Eb", "setbe Eb", "setnbe Eb",
    /*98*/ "sets Eb", "setns Eb", "setp Eb", "setnp Eb", "setl Eb", "setnl Eb", "setle Eb", "setnle Eb",
    /*A0*/ "push fs", "pop fs", "cpuid", "bt Ev,Gv", "shld Ev,Gv,Ib", "shld Ev,Gv,cl", "", "",
    /*A8*/ "push gs", "pop gs", "rsm", "bts Ev,Gv", "shrd Ev,Gv,Ib", "shrd Ev,Gv,cl", "", "imul Gv,Ev",
    /*B0*/ "cmpxchg Eb,Gb", "cmpxchg Ev,Gv", "lss Gv,Mp", "btr Ev,Gv", "lfs Gv,Mp", "lgs Gv,Mp", "movzx Gv,Eb", "movzx Gv,Ew",
    /*B8*/ "", "", "=Grp8 Ev,Ib", "btc Ev,Gv", "bsf Gv,Ev", "bsr Gv,Ev", "movsx Gv,Eb", "movsx Gv,Ew",
    /*C0*/ "xadd Eb,Gb", "xadd Ev,Gv", "", "", "", "", "", "cmpxchg8b Ml",
    /*C8*/ "bswap eAX", "bswap eCX", "bswap eDX", "bswap eBX", "bswap eSP", "bswap eBP", "bswap eSI", "bswap eDI",
};
// Indexed by the high four bits of the second opcode byte; gives the place in kTwoByte where that
// row of sixteen starts, to which the low four bits are added. For 0F AF, entry 0xA is 80, and 80
// + 15 = 95 is the "imul Gv,Ev" row. -1 marks a row that kTwoByte leaves out and must be tested
// before it is used as an index. A row added to kTwoByte also needs its start here and a higher
// count in build.
const int8_t kTwoByteRow[16] = {0, -1, 16, 32, -1, -1, -1, -1, 48, 64, 80, 96, 112, -1, -1, -1};

// Group entries by ModRM.reg; "-" keeps the base entry's operand in that place.
const char* const kGroups[8][8] = {
    {"add", "or", "adc", "sbb", "and", "sub", "xor", "cmp"},
    {"rol", "ror", "rcl", "rcr", "shl", "shr", "", "sar"},
    {"test -,Ib", "", "not", "neg", "mul", "imul", "div", "idiv"},
    {"inc", "dec", "", "", "", "", "", ""},
    {"inc Ev", "dec Ev", "call Ev", "call Ep", "jmp Ev", "jmp Ep", "push Ev", ""},
    {"sldt Ev", "str Ev", "lldt Ew", "ltr Ew", "verr Ew", "verw Ew", "", ""},
    {"sgdt Ms", "sidt Ms", "lgdt Ms", "lidt Ms", "smsw Ev", "", "lmsw Ew", "invlpg M_"},
    {"", "", "", "", "bt", "bts", "btr", "btc"},
};

// Coprocessor tables for 0xD8-0xDF: memory forms by ModRM.reg.
const char* const kCopMem[8][8] = {
    {"fadd M4", "fmul M4", "fcom M4", "fcomp M4", "fsub M4", "fsubr M4", "fdiv M4", "fdivr M4"},
    {"fld M4", "", "fst M4", "fstp M4", "fldenv Mn", "fldcw Mw", "fnstenv Mn", "fnstcw Mw"},
    {"fiadd Md", "fimul Md", "ficom Md", "ficomp Md", "fisub Md", "fisubr Md", "fidiv Md", "fidivr Md"},
    {"fild Md", "", "fist Md", "fistp Md", "", "fld MX", "", "fstp MX"},
    {"fadd M8", "fmul M8", "fcom M8", "fcomp M8", "fsub M8", "fsubr M8", "fdiv M8", "fdivr M8"},
    {"fld M8", "", "fst M8", "fstp M8", "frstor Mn", "", "fnsave Mn", "fnstsw Mw"},
    {"fiadd Mw", "fimul Mw", "ficom Mw", "ficomp Mw", "fisub Mw", "fisubr Mw", "fidiv Mw", "fidivr Mw"},
    {"fild Mw", "", "fist Mw", "fistp Mw", "fbld Mx", "fild Ml", "fbstp Mx", "fistp Ml"},
};
// Register forms (ModRM mod 3) by ModRM.reg: an instruction or a second-level table.
const char* const kCopReg[8][8] = {
    {"fadd 0X,ZX", "fmul 0X,ZX", "fcom ZX", "fcomp ZX", "fsub 0X,ZX", "fsubr 0X,ZX", "fdiv 0X,ZX", "fdivr 0X,ZX"},
    {"fld ZX", "fxch ZX", "=Cop2a", "", "=Cop2b", "=Cop2c", "=Cop2d", "=Cop2e"},
    {"", "", "", "", "", "=Cop3a", "", ""},
    {"", "", "", "", "=Cop4a", "", "", ""},
    {"fadd ZX,0X", "fmul ZX,0X", "", "", "fsubr ZX,0X", "fsub ZX,0X", "fdivr ZX,0X", "fdiv ZX,0X"},
    {"ffree ZX", "", "fst ZX", "fstp ZX", "fucom ZX", "fucomp ZX", "", ""},
    {"faddp ZX,0X", "fmulp ZX,0X", "", "=Cop7a", "fsubrp ZX,0X", "fsubp ZX,0X", "fdivrp ZX,0X", "fdivp ZX,0X"},
    {"", "", "", "", "=Cop8a", "", "", ""},
};
// Second-level tables Cop2a..Cop8a by ModRM.rm.
const char* const kCopSub[9][8] = {
    {"fnop", "", "", "", "", "", "", ""},
    {"fchs", "fabs", "", "", "ftst", "fxam", "", ""},
    {"fld1", "fldl2t", "fldl2e", "fldpi", "fldlg2", "fldln2", "fldz", ""},
    {"f2xm1", "fyl2x", "fptan", "fpatan", "fxtract", "fprem1", "fdecstp", "fincstp"},
    {"fprem", "fyl2xp1", "fsqrt", "fsincos", "frndint", "fscale", "fsin", "fcos"},
    {"", "fucompp", "", "", "", "", "", ""},
    {"feni", "fdisi", "fnclex", "fninit", "fsetpm", "", "", ""},
    {"", "fcompp", "", "", "", "", "", ""},
    {"fnstsw ax", "", "", "", "", "", "", ""},
};

// ModRM rows, 16-bit addressing, by mod * 8 + rm.
const ModRMRow kModRM16[32] = {
    {SEG_ds, 0, 0, FK_Indirect, "%s[bx+si]"}, {SEG_ds, 0, 0, FK_Indirect, "%s[bx+di]"},
    {SEG_ss, 0, 0, FK_Indirect, "%s[bp+si]"}, {SEG_ss, 0, 0, FK_Indirect, "%s[bp+di]"},
    {SEG_ds, 0, 0, FK_Indirect, "%s[si]"},    {SEG_ds, 0, 0, FK_Indirect, "%s[di]"},
    {SEG_ds, 0, 2, FK_Absolute, "%s[%s]"},    {SEG_ds, 0, 0, FK_Indirect, "%s[bx]"},
    {SEG_ds, 0, 1, FK_BaseDisp, "%s[bx+si%s]"}, {SEG_ds, 0, 1, FK_BaseDisp, "%s[bx+di%s]"},
    {SEG_ss, 0, 1, FK_BaseDisp, "%s[bp+si%s]"}, {SEG_ss, 0, 1, FK_BaseDisp, "%s[bp+di%s]"},
    {SEG_ds, 0, 1, FK_BaseDisp, "%s[si%s]"},    {SEG_ds, 0, 1, FK_BaseDisp, "%s[di%s]"},
    {SEG_ss, 0, 1, FK_BaseDisp, "%s[bp%s]"},    {SEG_ds, 0, 1, FK_BaseDisp, "%s[bx%s]"},
    {SEG_ds, 0, 2, FK_BaseDisp, "%s[bx+si%s]"}, {SEG_ds, 0, 2, FK_BaseDisp, "%s[bx+di%s]"},
    {SEG_ss, 0, 2, FK_BaseDisp, "%s[bp+si%s]"}, {SEG_ss, 0, 2, FK_BaseDisp, "%s[bp+di%s]"},
    {SEG_ds, 0, 2, FK_BaseDisp, "%s[si%s]"},    {SEG_ds, 0, 2, FK_BaseDisp, "%s[di%s]"},
    {SEG_ss, 0, 2, FK_BaseDisp, "%s[bp%s]"},    {SEG_ds, 0, 2, FK_BaseDisp, "%s[bx%s]"},
    {SEG_ds, 0, 0, FK_Register, ""}, {SEG_ds, 1, 0, FK_Register, ""}, {SEG_ds, 2, 0, FK_Register, ""},
    {SEG_ds, 3, 0, FK_Register, ""}, {SEG_ds, 4, 0, FK_Register, ""}, {SEG_ds, 5, 0, FK_Register, ""},
    {SEG_ds, 6, 0, FK_Register, ""}, {SEG_ds, 7, 0, FK_Register, ""},
};
// ModRM rows, 32-bit addressing.
const ModRMRow kModRM32[32] = {
    {SEG_ds, 0, 0, FK_Indirect, "%s[eax]"}, {SEG_ds, 0, 0, FK_Indirect, "%s[ecx]"},
    {SEG_ds, 0, 0, FK_Indirect, "%s[edx]"}, {SEG_ds, 0, 0, FK_Indirect, "%s[ebx]"},
    {SEG_ds, 0, 0, FK_Sib, "%s[%s]"},       {SEG_ds, 0, 3, FK_Absolute, "%s[%s]"},
    {SEG_ds, 0, 0, FK_Indirect, "%s[esi]"}, {SEG_ds, 0, 0, FK_Indirect, "%s[edi]"},
    {SEG_ds, 0, 1, FK_BaseDisp, "%s[eax%s]"}, {SEG_ds, 0, 1, FK_BaseDisp, "%s[ecx%s]"},
    {SEG_ds, 0, 1, FK_BaseDisp, "%s[edx%s]"}, {SEG_ds, 0, 1, FK_BaseDisp, "%s[ebx%s]"},
    {SEG_ds, 0, 1, FK_Sib, "%s[%s%s]"},       {SEG_ss, 0, 1, FK_BaseDisp, "%s[ebp%s]"},
    {SEG_ds, 0, 1, FK_BaseDisp, "%s[esi%s]"}, {SEG_ds, 0, 1, FK_BaseDisp, "%s[edi%s]"},
    {SEG_ds, 0, 3, FK_BaseDisp, "%s[eax%s]"}, {SEG_ds, 0, 3, FK_BaseDisp, "%s[ecx%s]"},
    {SEG_ds, 0, 3, FK_BaseDisp, "%s[edx%s]"}, {SEG_ds, 0, 3, FK_BaseDisp, "%s[ebx%s]"},
    {SEG_ds, 0, 3, FK_Sib, "%s[%s%s]"},       {SEG_ss, 0, 3, FK_BaseDisp, "%s[ebp%s]"},
    {SEG_ds, 0, 3, FK_BaseDisp, "%s[esi%s]"}, {SEG_ds, 0, 3, FK_BaseDisp, "%s[edi%s]"},
    {SEG_ds, 0, 0, FK_Register, ""}, {SEG_ds, 1, 0, FK_Register, ""}, {SEG_ds, 2, 0, FK_Register, ""},
    {SEG_ds, 3, 0, FK_Register, ""}, {SEG_ds, 4, 0, FK_Register, ""}, {SEG_ds, 5, 0, FK_Register, ""},
    {SEG_ds, 6, 0, FK_Register, ""}, {SEG_ds, 7, 0, FK_Register, ""},
};

// Ordered by scale * 8 + index, as sibIndex computes it. Index 4 is "%s" in all four groups
// because x86 cannot use esp as an index and takes that value to mean no index register. The entry
// is a placeholder, so code that prints it must not treat it as a register name.
const char* const kSib[32] = {
    "eax", "ecx", "edx", "ebx", "%s", "ebp", "esi", "edi",
    "eax*2", "ecx*2", "edx*2", "ebx*2", "%s", "ebp*2", "esi*2", "edi*2",
    "eax*4", "ecx*4", "edx*4", "ebx*4", "%s", "ebp*4", "esi*4", "edi*4",
    "eax*8", "ecx*8", "edx*8", "ebx*8", "%s", "ebp*8", "esi*8", "edi*8",
};

// The row is the register table passed to regName, the column the 3-bit register number of the
// instruction encoding. Byte column 4 is therefore ah, while the word and dword rows have sp and
// esp there. x86 has six segment registers, so the last two columns of that row hold names ending
// in "?", which keeps each cell a printable text.
const char* const kRegNames[7][8] = {
    {"al", "cl", "dl", "bl", "ah", "ch", "dh", "bh"},
    {"ax", "cx", "dx", "bx", "sp", "bp", "si", "di"},
    {"eax", "ecx", "edx", "ebx", "esp", "ebp", "esi", "edi"},
    {"es", "cs", "ss", "ds", "fs", "gs", "hs?", "is?"},
    {"cr0", "cr1", "cr2", "cr3", "cr4", "cr5?", "cr6?", "cr7?"},
    {"dr0", "dr1", "dr2", "dr3", "dr4", "dr5", "dr6", "dr7"},
    {"tr0?", "tr1?", "tr2?", "tr3", "tr4", "tr5", "tr6", "tr7"},
};
// clang-format on

uint16_t mnemonicNumber(std::string_view name) {
    // The number is the name's place in kMnemonics, so moving a name there renumbers it for all
    // tables at once. The slow search costs little, since it runs only while the tables are built.
    for (int i = 0; i < kMnemonicCount; i++)
        if (name == kMnemonics[i]) return uint16_t(i);
    // Reached by a misspelt row. With asserts compiled out, the row gets number 0 and prints as
    // "None".
    assert(!"unknown mnemonic in opcode table");
    return 0;
}

// Turns an operand name from a row into its place in kOperands. That place is also used as the AK_
// code, so kOperands must keep the order of the AK_ enumerators, and the count must fit in a byte.
// Case matters: "eAX" is the size-dependent code, "eax" the fixed 32-bit one.
uint8_t operandNumber(std::string_view name) {
    for (int i = 0; i < AK_Count; i++)
        if (name == kOperands[i].name) return uint8_t(i);
    assert(!"unknown operand code in opcode table");
    // 0 is the "None" operand. It still takes up an operand place in the entry but adds no ModRM,
    // immediate or displacement bytes.
    return 0;
}

// Control-transfer and flags bytes follow from the mnemonic and its operands.
void classify(OpcodeEntry& e, std::string_view m) {
    // These come from operand classes alone, before any instruction is decoded. "call Ev"
    // therefore counts as a memory target even though its ModRM byte may later name a register.
    bool rel = false, mem = false;
    for (int i = 0; i < e.count; i++) {
        uint8_t cls = kOperands[e.ops[i]].cls;
        if (cls == OK_Rel || cls == OK_FarPtr) rel = true;
        if (cls == OK_ModRM) mem = true;
    }
    // An encoded target wins over a ModRM one. "jmp Jb" and "call Ap" get CT_TargetOperand, "jmp
    // Ev" gets CT_TargetMemory, and an entry with neither kind gets no target bits. The value is
    // used only in the jump and call branches below, so "mov Eb,Gb" is not marked.
    uint8_t target = rel ? CT_TargetOperand : mem ? CT_TargetMemory : 0;
    if (m == "jmp") {
        e.ctl = CT_Jump | target;
    } else if (m == "call") {
        e.ctl = CT_Call | target;
        // Plain assignment is enough, as the entry arrives with its flags still zero; the string
        // test at the end adds its bit with an OR.
        e.flags = IF_ReturnsToNext;
    } else if (m == "ret" || m == "iret") {
        // The return address is popped from the stack, so the target counts as memory although the
        // row names no memory operand.
        e.ctl = CT_Return | CT_TargetMemory;
    } else if (m == "int" || m == "into") {
        // No target bits are set: the handler's address is not in the instruction. "into" is also
        // conditional, because it interrupts only when the overflow flag is set.
        e.ctl = CT_Call;
        e.flags = IF_ReturnsToNext | IF_Interrupt | (m == "into" ? IF_Conditional : 0);
    } else if ((m[0] == 'j' && m != "jmp") || m.substr(0, 4) == "loop") {
        // Takes in the names that start with "j", jcxz among them, and loop, loope and loopne.
        // "jmp" was dealt with by the first branch and does not get here.
        e.ctl = CT_CondJump | target;
        e.flags = IF_Conditional;
    }
    // Names without their size mark; the rows spell each one twice, such as "movsb" for bytes and
    // "$movs" for the operand size.
    static const char* const kStrings[] = {"movs", "cmps", "stos", "lods", "scas", "ins", "outs"};
    std::string_view bare = (m[0] == '$') ? m.substr(1) : m;
    // Drops the byte form's last letter, so "movsb" becomes "movs" and matches. Other names that
    // end in "b" are cut too, but harmlessly: "sub" becomes "su", which is not in the list.
    if (bare.back() == 'b' && bare != "movb") bare.remove_suffix(1);
    for (const char* s : kStrings)
        if (bare == s) e.flags |= IF_String;
}

// Parses "mnemonic op,op" (operands as code names, "-" for none) into an entry.
OpcodeEntry parseRow(const char* text, uint8_t kind = EK_Instr) {
    // Starts out all zero. The size bits below are ORed in and count is used as the next index, so
    // both rely on this.
    OpcodeEntry e{};
    // An empty row keeps the all-zero entry and ignores the kind argument, so an invalid two-byte
    // opcode is not marked EK_Escape.
    if (!text || !*text) return e;
    std::string_view row(text);
    // The "=" is removed so that the rest can be looked up as a name: "=Grp1 Eb,Ib" finds "Grp1",
    // which is number 1 in kMnemonics. The entry's kind stays that of an instruction; the mnemonic
    // number is what tells that it refers to another table.
    bool table = row[0] == '=';
    if (table) row.remove_prefix(1);
    size_t sp = row.find(' ');
    // Without a space, sp is npos and substr takes the whole row, so "nop" works like a row with
    // operands.
    std::string_view m = row.substr(0, sp);
    e.kind = kind;
    e.mnem = mnemonicNumber(m);
    // Needed for rows such as "=Grp5" and "=Cop1", which list no operand that would set the bit.
    // The entry inside the table is chosen by fields of the ModRM byte, so that byte must be read
    // even then.
    if (table) e.sizes |= SZ_ModRM;
    std::string_view rest = sp == std::string_view::npos ? std::string_view() : row.substr(sp + 1);
    int immCount = 0;
    // Takes one name per round. "imul Gv,Ev,Isb" leaves "Ev,Isb", then "Isb", then nothing, and
    // stores three codes. Names follow the comma directly; a space after it would become part of
    // the name and fail the lookup.
    while (!rest.empty()) {
        size_t comma = rest.find(',');
        std::string_view name = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        // "-" stores AK_None but still counts, which keeps later operands in their places: "test
        // -,Ib" in Grp3 has Ib as its second operand, and the first is left to the base entry.
        uint8_t code = name == "-" ? uint8_t(AK_None) : operandNumber(name);
        // No bound is checked here, so ops must have room for the longest row; the longest ones in
        // these tables, such as "shld Ev,Gv,Ib", use three places.
        e.ops[e.count++] = code;
        switch (kOperands[code].cls) {
            case OK_ModRM:
            case OK_RegField:
            case OK_RmReg:
            case OK_StReg:
                // One ModRM byte serves all such operands, so setting the bit twice for "add
                // Eb,Gb" is right: the register field and the memory or register operand share
                // that byte.
                e.sizes |= SZ_ModRM;
                break;
            case OK_Imm: {
                uint8_t s = kOperands[code].size;
                // The first immediate stores its own size code, for example 1 for Ib or 4 for Iv.
                // A second one replaces it with the combined code 6, which is correct only for a
                // word followed by a byte, as in "enter Iw,Ib". Another pair of immediates would
                // need a code of its own.
                uint8_t sz = immCount ? 6 : s;  // Iw then Ib: three bytes
                // Bits 3 to 5 of sizes hold the immediate code. They are cleared first so that the
                // second immediate replaces the first: "enter" goes from 2 << 3 = 16 to 6 << 3 =
                // 48, and the ModRM and displacement bits are kept.
                e.sizes = uint8_t((e.sizes & ~0x38) | (sz << 3));
                immCount++;
                break;
            }
            case OK_FarPtr:
                // The far pointer's bytes go in the immediate field under code 5, although the
                // operand is a jump target and not a value.
                e.sizes = uint8_t((e.sizes & ~0x38) | (5 << 3));
                break;
            case OK_MemOffset:
                // The low three bits hold the displacement code. A direct offset, as in "mov
                // al,Ob", has no ModRM byte, and x86 takes its width from the address size, so it
                // has a code apart from that of the relative jumps.
                e.sizes = uint8_t((e.sizes & ~0x07) | 4);
                break;
            case OK_Rel:
                // Jb is always one byte. The other relative operands share code 5; in the maps
                // that is Jv, whose width x86 takes from the operand size.
                e.sizes = uint8_t((e.sizes & ~0x07) | (code == AK_Jb ? 1 : 5));
                break;
            // Fixed registers, constants and hidden operands are implied by the opcode and add no
            // bytes to the instruction.
            default:
                break;
        }
    }
    // Must come after the loop, since it reads the finished ops and count. It gets the name
    // without the "=", so a row such as "=Grp5" gets no control bits; the entries inside the
    // group, such as "call Ev", get their own.
    classify(e, m);
    return e;
}

// Prefix entries reuse ops for other data: ops[0] names the prefix bits concerned and ops[1] the
// value for them. These are not operand codes, and count stays 0, so code must check for EK_Prefix
// before it looks them up with operand().
OpcodeEntry prefixRow(std::string_view row) {
    OpcodeEntry e{};
    e.kind = EK_Prefix;
    if (row == "!opsize") {
        e.ops[0] = PF_OpSize;
        e.ops[1] = PF_OpSize;
    } else if (row == "!addrsize") {
        e.ops[0] = PF_AddrSize;
        e.ops[1] = PF_AddrSize;
    } else if (row.substr(0, 5) == "!seg ") {
        e.ops[0] = PF_SegMask;
        // The digit follows the five characters of "!seg ". Opcode 0x36 has "!seg 3" and stores 3,
        // which stands for ss.
        e.ops[1] = uint8_t(row[5] - '0');
    } else {
        e.ops[0] = PF_RepMask;
        // Repeat and lock codes go into bits 3 and 4, clear of the low bits that hold the segment
        // number: 1, 2 and 3 become 8, 16 and 24. Row 0xF3, "!rep 3", stores 24.
        e.ops[1] = uint8_t((row[5] - '0') << 3);
    }
    return e;
}

// Fills all decoder tables from the text maps. "escape" and the "!" rows must be picked out before
// parseRow, which would look them up as mnemonics and fail the assert. Opcodes with empty rows end
// as all-zero entries.
Tables build() {
    Tables t{};
    for (int i = 0; i < 256; i++) {
        std::string_view row(kOneByte[i]);
        if (row == "escape") {
            // Only the kind is set for 0x0F; the instruction itself is found by its second byte in
            // the twoByte table.
            t.oneByte[i].kind = EK_Escape;
        } else if (!row.empty() && row[0] == '!') {
            t.oneByte[i] = prefixRow(row);
        } else {
            t.oneByte[i] = parseRow(kOneByte[i]);
        }
    }
    // Stored in packed order, not by opcode byte: a second byte must go through twoByteRow first.
    // The kind EK_Escape tells these entries from the one-byte ones.
    for (int i = 0; i < 128; i++) t.twoByte[i] = parseRow(kTwoByte[i], EK_Escape);
    std::memcpy(t.twoByteRow, kTwoByteRow, sizeof kTwoByteRow);
    for (int g = 0; g < 8; g++)
        for (int r = 0; r < 8; r++) {
            // Group rows hold just a name where the operands come from the base entry. "add" in
            // Grp1 has count 0, and opcode 0x80 supplies Eb,Ib. Grp5 rows list their own operands,
            // because "=Grp5" has none.
            t.groups[g][r] = parseRow(kGroups[g][r]);
            t.copMem[g][r] = parseRow(kCopMem[g][r]);
            t.copReg[g][r] = parseRow(kCopReg[g][r]);
        }
    // The nine tables follow the order of the names Cop2a to Cop8a in kMnemonics, where they are
    // numbers 17 to 25. Cop3a, number 22, is row 22 - 17 = 5, the one that holds fucompp.
    for (int s = 0; s < 9; s++)
        for (int r = 0; r < 8; r++) t.copSub[s][r] = parseRow(kCopSub[s][r]);

    // Translation of the size-dependent codes; index bit 0 is 32-bit operand size, bit 1
    // 32-bit address size.
    for (int mode = 0; mode < 4; mode++) {
        // Mode 1 is 32-bit operands with 16-bit addresses, mode 2 the reverse. The entries below
        // depend on the operand size alone, so modes 0 and 2 come out equal, as do 1 and 3.
        bool op32 = mode & 1;
        uint8_t* tr = t.translate[mode];
        // Each code first maps to itself, so fixed codes such as Eb or al pass through unchanged
        // and the table can be applied to an operand without testing it. The lines below must come
        // later, as they overwrite some of these entries.
        for (int c = 0; c < AK_Count; c++) tr[c] = uint8_t(c);
        for (int r = 0; r < 8; r++) {
            // Relies on the eight codes from AK_eAX, AK_eax and AK_ax each following one another
            // in register order. "push eBX" holds AK_eAX + 3, which becomes ebx with 32-bit
            // operands and bx with 16-bit ones.
            tr[AK_eAX + r] = uint8_t((op32 ? AK_eax : AK_ax) + r);
            tr[AK_eAXal + r] = uint8_t((op32 ? AK_eax : AK_ax) + r);
        }
        // The hidden registers are not part of the runs of eight above, so they are mapped one by
        // one.
        tr[AK_quiet_eAX] = op32 ? AK_quiet_eax : AK_quiet_ax;
        tr[AK_quiet_eDX] = op32 ? AK_quiet_edx : AK_quiet_dx;
        tr[AK_Ap] = op32 ? AK_Ap32 : AK_Ap16;
        // From here on a "v" code becomes its "d" form for 32-bit operands and its "w" form for
        // 16-bit ones. A new size-dependent code needs a line here, or it keeps size code 4, for
        // which sizeBytes answers 0.
        tr[AK_Ev] = op32 ? AK_Ed : AK_Ew;
        tr[AK_Fv] = op32 ? AK_Fd : AK_Fw;
        tr[AK_Gv] = op32 ? AK_Gd : AK_Gw;
        tr[AK_Iv] = op32 ? AK_Id : AK_Iw;
        tr[AK_Jv] = op32 ? AK_Jd : AK_Jw;
        tr[AK_Ov] = op32 ? AK_Od : AK_Ow;
        tr[AK_Xv] = op32 ? AK_Xd : AK_Xw;
        tr[AK_Yv] = op32 ? AK_Yd : AK_Yw;
    }
    return t;
}

}  // namespace

const Tables& tables() {
    // Built at the first call and kept until the program ends, so the reference may be stored. C++
    // makes the first call safe to run from several threads at once, with the others waiting for
    // the build.
    static const Tables t = build();
    return t;
}

const OperandDesc& operand(uint8_t code) {
    // A code out of range answers the "None" descriptor, so the reference is valid for any byte.
    // Size-dependent codes must go through the translate table first to give a fixed size.
    return kOperands[code < AK_Count ? code : 0];
}

const char* mnemonic(uint16_t number) {
    // A number out of range gives "None", never null. The text can start with a mark such as "$",
    // "@" or "%", which is part of the table's spelling and not of the instruction's name.
    return number < kMnemonicCount ? kMnemonics[number] : kMnemonics[0];
}

const ModRMRow& modrmRow(bool addr32, uint8_t modrm) {
    // Joins mod (the top two bits) and rm (the low three) and skips reg. For 0x45, mod is 1 and rm
    // is 5, so the row is 1 * 8 + 5 = 13: "[ebp%s]" with 32-bit addresses, "[di%s]" with 16-bit
    // ones. The largest result is 3 * 8 + 7 = 31, so it always fits the 32 rows.
    int row = (modrm >> 6) * 8 + (modrm & 7);
    return addr32 ? kModRM32[row] : kModRM16[row];
}

const char* sibIndex(uint8_t sib) {
    // Uses the scale (the top two bits) and the index (the middle three); the base in the low
    // three bits is left to the caller. For 0x88 that is 2 * 8 + 1 = 17, "ecx*4".
    return kSib[(sib >> 6) * 8 + ((sib >> 3) & 7)];
}

const char* regName(uint8_t table, uint8_t number) {
    // The number is cut to three bits, so 9 gives the same name as 1. An unknown table gives an
    // empty text, not null.
    return table < 7 ? kRegNames[table][number & 7] : "";
}

// The texts end in a space so that the operand can follow directly.
const char* sizeText(uint8_t size) {
    switch (size) {
        case 1:
            return "byte ptr ";
        case 2:
            return "word ptr ";
        case 3:
        // Codes 3 and 10 are both four bytes wide but stay apart in kOperands: Md is used by
        // integer forms such as "fiadd Md", M4 by floating-point ones such as "fadd M4". The pairs
        // 8 and 11, and 9 and 12, are split in a similar way.
        case 10:
            return "dword ptr ";
        case 8:
        case 11:
            return "qword ptr ";
        case 9:
        case 12:
            return "tbyte ptr ";
        // Also reached by code 4, which has no fixed width until it is translated, and by 5 and 6,
        // used for operands such as M_ and Mp.
        default:
            return "";
    }
}

// Its cases must match those of sizeText, or the printed size and the number of bytes would
// disagree.
unsigned sizeBytes(uint8_t size) {
    switch (size) {
        case 1:
            return 1;
        case 2:
            return 2;
        case 3:
        case 10:
            return 4;
        case 8:
        case 11:
            return 8;
        case 9:
        case 12:
            return 10;
        default:
            // Means that the code has no fixed width, not that the operand is empty; a caller
            // about to read memory must test for it.
            return 0;
    }
}

}  // namespace dbk::instdesc
