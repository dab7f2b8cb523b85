// instdesc: the decoder's tables: opcode maps, groups, coprocessor tables, operand codes, ModRM/SIB
// rows.
#pragma once

#include <cstdint>

namespace dbk::instdesc {

// Kind of an opcode entry.
enum EntryKind : uint8_t { EK_Invalid = 0, EK_Instr = 1, EK_Escape = 2, EK_Prefix = 3 };

// Mnemonic numbers below this are groups (1-8), coprocessor tables (9-16) and second-level
// coprocessor tables (17-25).
constexpr uint16_t kFirstGroup = 1;
constexpr uint16_t kFirstCop = 9;
constexpr uint16_t kFirstCopSub = 17;
constexpr uint16_t kFirstMnemonic = 26;
constexpr int kMnemonicCount = 267;

// Control-transfer byte.
enum : uint8_t {
    CT_TargetOperand = 0x01,
    CT_TargetMemory = 0x02,
    CT_Jump = 0x04,
    CT_CondJump = 0x08,
    CT_Call = 0x10,
    CT_Return = 0x20,
};
// Flags byte.
enum : uint8_t {
    IF_Conditional = 0x1,
    IF_ReturnsToNext = 0x2,
    IF_String = 0x4,
    IF_Interrupt = 0x8
};

// Prefix byte fields.
enum : uint8_t { PF_SegMask = 0x07, PF_RepMask = 0x38, PF_OpSize = 0x40, PF_AddrSize = 0x80 };
// Mode byte.
enum : uint8_t { MD_Op32 = 0x40, MD_Addr32 = 0x80 };

// Sizes byte: bits 0-2 displacement size, bits 3-5 immediate size, 0x40 a ModRM byte follows.
// Size codes: 1 byte, 2 word, 3 dword, 4 by address size (displacement) or operand size
// (immediate), 5 by operand size (relative displacement) or operand size plus a segment word
// (far pointer immediate), 6 three bytes (word then byte immediate).
enum : uint8_t { SZ_ModRM = 0x40 };

// Operand classes.
enum OperandClass : uint8_t {
    OK_None = 0,
    OK_Hidden = 1,
    OK_FarPtr = 2,
    OK_Const = 3,
    OK_Imm = 4,
    OK_ModRM = 5,
    OK_RegField = 6,
    OK_RmReg = 7,
    OK_MemOffset = 8,
    OK_Reg = 9,
    OK_Rel = 10,
    OK_StReg = 11,
    OK_StImplicit = 12,
};

// Register tables of class 6 and 7 operands (byte 1 of the operand code).
enum RegTable : uint8_t { RT_Byte, RT_Word, RT_Dword, RT_Seg, RT_Ctrl, RT_Debug, RT_Test };

// Operand codes, by number.
enum OperandCode : uint8_t {
    // clang-format off
    AK_None,
    AK_quiet_al, AK_quiet_dl, AK_al, AK_cl, AK_dl, AK_bl, AK_ah, AK_ch, AK_dh, AK_bh,
    AK_quiet_ax, AK_quiet_dx, AK_ax, AK_cx, AK_dx, AK_bx, AK_sp, AK_bp, AK_si, AK_di,
    AK_quiet_eax, AK_quiet_edx, AK_eax, AK_ecx, AK_edx, AK_ebx, AK_esp, AK_ebp, AK_esi, AK_edi,
    AK_quiet_eAX, AK_quiet_eDX, AK_eAX, AK_eCX, AK_eDX, AK_eBX, AK_eSP, AK_eBP, AK_eSI, AK_eDI,
    AK_eAXal, AK_eCXcl, AK_eDXdl, AK_eBXbl, AK_eSPah, AK_eBPch, AK_eSIdh, AK_eDIbh,
    AK_es, AK_cs, AK_ss, AK_ds, AK_fs, AK_gs, AK_hs, AK_is,
    AK_cr0, AK_cr1, AK_cr2, AK_cr3, AK_cr4, AK_cr5, AK_cr6, AK_cr7,
    AK_dr0, AK_dr1, AK_dr2, AK_dr3, AK_dr4, AK_dr5, AK_dr6, AK_dr7,
    AK_tr0, AK_tr1, AK_tr2, AK_tr3, AK_tr4, AK_tr5, AK_tr6, AK_tr7,
    AK_1, AK_3, AK_Ap, AK_Ap16, AK_Ap32, AK_Cd, AK_Dd,
    AK_Eb, AK_Ew, AK_Ed, AK_Ev, AK_En, AK_Ef, AK_Ep, AK_Fw, AK_Fd, AK_Fv,
    AK_Gb, AK_Gw, AK_Gd, AK_Gv, AK_Ib, AK_Isb, AK_Iw, AK_Id, AK_Iv, AK_Iu,
    AK_Jb, AK_Jw, AK_Jd, AK_Jv,
    AK_M_, AK_Ma, AK_Mn, AK_Mf, AK_Mp, AK_Ms, AK_Mw, AK_Md, AK_Ml, AK_M4, AK_M8, AK_MX, AK_Mx,
    AK_Ob, AK_Ow, AK_Od, AK_Ov, AK_Rw, AK_Rd, AK_Sw, AK_Td,
    AK_Xb, AK_Xw, AK_Xd, AK_Xv, AK_Yb, AK_Yw, AK_Yd, AK_Yv, AK_ZX, AK_0X, AK_1X,
    AK_Count
    // clang-format on
};

// One operand code: class, size code, register number or register table, flags, name.
struct OperandDesc {
    uint8_t cls;
    uint8_t size;
    uint8_t reg;
    uint8_t flags;
    const char* name;
};
// Operand flags: a branch target or pointer, a memory operand that a segment override affects,
// the es segment, an operand that must be in memory.
enum : uint8_t { OF_EsSeg = 0x08, OF_Target = 0x10, OF_SegAffected = 0x20, OF_MemOnly = 0x40 };

// One opcode entry (one-byte map, two-byte map, group, coprocessor table).
struct OpcodeEntry {
    uint8_t kind;
    uint16_t mnem;
    uint8_t count;
    uint8_t ops[4];  // operand codes; for a prefix: ops[0] the mask it replaces, ops[1] its bits
    uint8_t sizes;
    uint8_t ctl;
    uint8_t flags;
    uint8_t extra;
};

// ModRM row: default segment (1 es .. 6 gs), register base for mod 3, displacement size,
// form kind and format text.
enum FormKind : uint8_t {
    FK_Indirect = 0,
    FK_Absolute = 1,
    FK_BaseDisp = 2,
    FK_Register = 3,
    FK_Sib = 4
};
struct ModRMRow {
    uint8_t seg;
    uint8_t regBase;
    uint8_t dispSize;
    uint8_t kind;
    const char* format;
};

// Segment numbers as in the prefix byte.
enum : uint8_t { SEG_None = 0, SEG_es = 1, SEG_cs, SEG_ss, SEG_ds, SEG_fs, SEG_gs };

struct Tables {
    OpcodeEntry oneByte[256];
    OpcodeEntry twoByte[128];
    int8_t twoByteRow[16];  // second byte's high nibble -> first row in twoByte, or -1
    OpcodeEntry groups[8][8];
    OpcodeEntry copMem[8][8];  // by escape byte - 0xD8, ModRM.reg (mod 0-2)
    OpcodeEntry copReg[8][8];  // by escape byte - 0xD8, ModRM.reg (mod 3)
    OpcodeEntry copSub[9][8];  // second-level tables, by ModRM.rm
    // Size-dependent operand codes, translated by one of four tables (mode byte bits 0x40, 0x80).
    uint8_t translate[4][AK_Count];
};

const Tables& tables();
const OperandDesc& operand(uint8_t code);
const char* mnemonic(uint16_t number);
const ModRMRow& modrmRow(bool addr32, uint8_t modrm);
// Index text of a SIB byte (scale and index bits): "eax", "ebx*4", "%s" for no index.
const char* sibIndex(uint8_t sib);
// Register name of a class 6/7 table.
const char* regName(uint8_t table, uint8_t number);
// Size text and byte count of a size code (after translation).
const char* sizeText(uint8_t size);
unsigned sizeBytes(uint8_t size);

}  // namespace dbk::instdesc
