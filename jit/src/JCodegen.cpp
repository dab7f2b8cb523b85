// JCodegen.cpp: IA-32 encoding of the JIT's operands into the compile's code buffer.
#include "JCodegen.h"

#include "JitFault.h"
#include "JitPanic.h"

namespace jit {

// Maps the JIT's own register numbers to the IA-32 ones: number 1 is edx (2), 2 is ecx (1), 6 is
// ebp (5) and 7 is esp (4). Instruction bytes must be built from the mapped value, never from the
// JIT's number.
const uint8_t RegisterEncodingTable[8] = {0, 2, 1, 3, 6, 7, 5, 4};
// The same encodings shifted left by 3, ready for the reg field of a ModRM byte: number 1 gives 2
// << 3 = 0x10. A change to one table needs the same change in the other.
const uint8_t ModRMRegFieldTable[8] = {0x00, 0x10, 0x08, 0x18, 0x30, 0x38, 0x28, 0x20};

RegisterMaskTables gRegisterMasks;

// Fills the lookup for every byte value. The bits are walked from 7 down, so the last hit is the
// lowest: 0x0C gives lowest bit 2 and count 2, and 0 gives -1 and 0.
void BuildRegisterMaskTables() {
    for (int v = 0; v < 256; ++v) {
        int lowest = -1;
        int count = 0;
        for (int bit = 7; bit >= 0; --bit) {
            if (v & (1 << bit)) {
                lowest = bit;
                ++count;
            }
        }
        gRegisterMasks.lowestBit[v] = static_cast<int8_t>(lowest);
        gRegisterMasks.bitCount[v] = static_cast<uint8_t>(count);
    }
}

int LowestSetBit(uint32_t mask) {
    // A zero mask would never leave the loop below.
    JIT_ASSERT(mask != 0);
    int base = 0;
    // Skips empty low bytes: 0x1200 shifts once, so base is 8, the lowest bit of 0x12 is 1 and the
    // answer is 9.
    while ((mask & 0xFF) == 0) {
        mask >>= 8;
        base += 8;
    }
    int low = gRegisterMasks.lowestBit[mask & 0xFF];
    if (low < 0) {  // tables not built yet
        BuildRegisterMaskTables();
        low = gRegisterMasks.lowestBit[mask & 0xFF];
    }
    return base + low;
}

namespace {

// The range of an 8-bit immediate or displacement, which the processor sign-extends: 127 fits, 128
// needs the four-byte form.
bool FitsByte(int32_t v) {
    return v >= -128 && v <= 127;
}
// Register operands use the register's own number as their kind, which is why code here compares
// kind directly with a register.
bool IsReg(const JitOperand& op) {
    return op.kind >= 0 && op.kind < 8;
}
uint8_t Enc(int r) {
    return RegisterEncodingTable[r & 7];
}

void EmitWord(JitCompileState* st, int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    // Lowest byte first, as IA-32 expects, whatever the byte order of the host.
    for (int i = 0; i < 4; ++i) EmitByte(st, static_cast<uint8_t>(u >> (8 * i)));
}

// [r + disp] with the shortest displacement; ebp always needs one, esp the SIB byte.
void EmitBaseDisp(JitCompileState* st, uint32_t regField, int r, int32_t disp) {
    uint8_t rm = Enc(r);
    // Mod 0x00 with ebp's encoding would mean a bare 32-bit address, so [ebp] is written as [ebp +
    // 0] with one displacement byte. For other registers 0 takes none, -128 to 127 one byte, the
    // rest four.
    uint8_t mod = (disp == 0 && r != EBP) ? 0x00 : FitsByte(disp) ? 0x40 : 0x80;
    EmitByte(st, static_cast<uint8_t>(mod | regField | rm));
    // Encoding 4 in the low bits announces a SIB byte instead of naming esp; 0x24 then says "base
    // esp, no index". It has to come before the displacement.
    if (r == ESP) EmitByte(st, 0x24);
    if (mod == 0x40) EmitByte(st, static_cast<uint8_t>(disp));
    if (mod == 0x80) EmitWord(st, disp);
}

// The prefix must precede the opcode, so emitters call this first; EmitModRM is too late to add
// it.
void EmitSegmentPrefix(JitCompileState* st, const JitOperand& op) {
    if (op.kind == KIND_FS_ABS) EmitByte(st, 0x64);
}

bool IsAbsolute(const JitOperand& op) {
    return op.kind == KIND_ABS || op.kind == KIND_FS_ABS;
}

void EmitByteRegCheck(int reg, int size) {
    // In byte instructions the encodings 4 to 7 mean ah, ch, dh and bh, so only eax, ebx, ecx and
    // edx have a low byte that can be addressed.
    if (size == 1) JIT_ASSERT(reg >= EAX && reg <= EBX);
}

}  // namespace

// Every byte of generated code passes through here, which makes this the one place that guards the
// end of the buffer. A null end switches the check off.
void EmitByte(JitCompileState* st, uint8_t b) {
    // The translation checks the write limit per instruction; a step that writes more than the
    // slack beyond it stops here instead of running past the buffer.
    if (st->code.end && st->code.cursor >= st->code.end) JitRaiseFault(JIT_RETRY_FAULT);
    *st->code.cursor++ = b;
}

void EmitOp2(JitCompileState* st, uint8_t b1, uint8_t b2) {
    EmitByte(st, b1);
    EmitByte(st, b2);
}

void EmitOp3(JitCompileState* st, uint8_t b1, uint8_t b2, uint8_t b3) {
    EmitOp2(st, b1, b2);
    EmitByte(st, b3);
}

void EmitOpImm32(JitCompileState* st, uint8_t op, int32_t imm) {
    EmitByte(st, op);
    EmitWord(st, imm);
}

void EmitOpImm32(JitCompileState* st, uint8_t op1, uint8_t op2, int32_t imm) {
    EmitOp2(st, op1, op2);
    EmitWord(st, imm);
}

// Writes the ModRM byte and whatever SIB and displacement bytes follow it; opcode and prefixes
// must already be out. The kind ranges are consecutive, and a kind's distance from the start of
// its range gives the register.
void EmitModRM(JitCompileState* st, const JitOperand& op, uint32_t regField) {
    // regField is the already shifted field, from ModRMRegFieldTable or an opcode digit << 3;
    // other bits would corrupt the mod or r/m part.
    JIT_ASSERT((regField & ~0x38u) == 0);
    int kind = op.kind;
    if (kind >= KIND_REG && kind < KIND_IND) {
        EmitByte(st, static_cast<uint8_t>(0xC0 | regField | Enc(kind)));
    } else if (kind >= KIND_IND && kind < KIND_DISP) {
        EmitBaseDisp(st, regField, kind - KIND_IND, 0);
    } else if (kind >= KIND_DISP && kind < KIND_SCALED) {
        int32_t disp = op.value;
        // Pushes move esp, so a slot's offset grows by the bytes pushed since: slot 4 is at 12
        // once 8 bytes are on the stack. pushedBytes must therefore be current when the operand is
        // emitted.
        if (kind == KIND_STACK_SLOT) disp += st->pushedBytes;
        EmitBaseDisp(st, regField, kind - KIND_DISP, disp);
    } else if (kind >= KIND_SCALED && kind < KIND_SCALED + 7) {
        int index = kind - KIND_SCALED;
        // An index times 1 is the same as a base register, which saves the SIB byte and allows a
        // short displacement.
        if (op.scale == 0) {
            EmitBaseDisp(st, regField, index, op.value);
        } else {
            EmitByte(st, static_cast<uint8_t>(0x04 | regField));
            // With mod 0 the base field 5 means "no base", and a four-byte displacement must
            // follow even when it is 0.
            EmitByte(st, static_cast<uint8_t>((op.scale << 6) | (Enc(index) << 3) | 0x05));
            EmitWord(st, op.value);
        }
    } else if (kind >= KIND_INDEXED && kind < KIND_ABS) {
        // The offset packs both registers: 10 is base 2 (ecx) and index 1 (edx).
        int base = (kind - KIND_INDEXED) & 7;
        int index = (kind - KIND_INDEXED) >> 3;
        // Encoding 4 in the index field means "no index", so esp cannot be scaled; as a base it is
        // fine here.
        JIT_ASSERT(index != ESP && op.scale <= 3);
        int32_t disp = op.value;
        // ebp as base needs a displacement here too, since mod 0 with base field 5 would drop the
        // base.
        uint8_t mod = (disp == 0 && base != EBP) ? 0x00 : FitsByte(disp) ? 0x40 : 0x80;
        EmitByte(st, static_cast<uint8_t>(mod | regField | 0x04));
        EmitByte(st, static_cast<uint8_t>((op.scale << 6) | (Enc(index) << 3) | Enc(base)));
        if (mod == 0x40) EmitByte(st, static_cast<uint8_t>(disp));
        if (mod == 0x80) EmitWord(st, disp);
    } else if (IsAbsolute(op)) {
        EmitByte(st, static_cast<uint8_t>(0x05 | regField));
        EmitWord(st, op.value);
    } else {
        JIT_ASSERT(!"operand without an address");
    }
}

// Takes the byte form's opcode; the wider form is the next one, with 0x66 in front for 16 bits.
// 0x8A becomes 0x8B for size 4 and 0x66 0x8B for size 2.
void EmitSizedOpcode(JitCompileState* st, uint8_t opcode, int size) {
    if (size == 1) {
        EmitByte(st, opcode);
    } else if (size == 2) {
        EmitOp2(st, 0x66, static_cast<uint8_t>(opcode + 1));
    } else {
        JIT_ASSERT(size == 4);
        EmitByte(st, static_cast<uint8_t>(opcode + 1));
    }
}

void EmitMovRegReg(JitCompileState* st, int r1, int r2) {
    if (r1 == r2) return;
    // r1 is the destination: 0x8B loads the reg field from the r/m register.
    EmitOp2(st, 0x8B, static_cast<uint8_t>(0xC0 | ModRMRegFieldTable[r1] | Enc(r2)));
}

// Chooses the shortest form, so the flags are not dependable afterwards: 0 emits nothing, and inc
// and dec leave the carry alone. Adding 5 to ebx gives 83 C3 05.
void EmitAddImm(JitCompileState* st, int reg, int32_t value) {
    if (value == 0) return;
    if (value == 1) {
        EmitByte(st, static_cast<uint8_t>(0x40 + Enc(reg)));
    } else if (value == -1) {
        EmitByte(st, static_cast<uint8_t>(0x48 + Enc(reg)));
    } else if (FitsByte(value)) {
        EmitOp3(st, 0x83, static_cast<uint8_t>(0xC0 | Enc(reg)), static_cast<uint8_t>(value));
    } else if (reg == EAX) {
        // eax has an opcode of its own without a ModRM byte, one byte shorter than the general
        // form.
        EmitOpImm32(st, 0x05, value);
    } else {
        EmitOpImm32(st, 0x81, static_cast<uint8_t>(0xC0 | Enc(reg)), value);
    }
}

// Computes the address without touching memory. Some shortcuts use add or inc and others mov or
// lea, so callers cannot count on the flags being kept or set.
void EmitLoadAddress(JitCompileState* st, int reg, const JitOperand& op) {
    int kind = op.kind;
    if (kind == KIND_ABS) {
        EmitOpImm32(st, static_cast<uint8_t>(0xB8 + Enc(reg)), op.value);
        return;
    }
    if (kind >= KIND_IND && kind < KIND_DISP) {
        EmitMovRegReg(st, reg, kind - KIND_IND);
        return;
    }
    // Stack slots are left out of the shortcuts because their value is not yet adjusted for pushed
    // bytes; EmitModRM does that on the lea path.
    if (kind >= KIND_DISP && kind < KIND_STACK_SLOT) {
        int base = kind - KIND_DISP;
        if (base == reg) {
            EmitAddImm(st, reg, op.value);
            return;
        }
        if (op.value == 0) {
            EmitMovRegReg(st, reg, base);
            return;
        }
    } else if (kind >= KIND_SCALED && kind < KIND_SCALED + 7) {
        if (op.scale == 0 && kind - KIND_SCALED == reg) {
            EmitAddImm(st, reg, op.value);
            return;
        }
    } else if (kind >= KIND_INDEXED && kind < KIND_ABS) {
        int base = (kind - KIND_INDEXED) & 7;
        int index = (kind - KIND_INDEXED) >> 3;
        if (base == reg && op.scale == 0 && op.value == 0) {
            // reg is the base already, so a two-byte add of the index replaces the three-byte lea.
            EmitOp2(st, 0x03, static_cast<uint8_t>(0xC0 | ModRMRegFieldTable[reg] | Enc(index)));
            return;
        }
    }
    EmitByte(st, 0x8D);
    EmitModRM(st, op, ModRMRegFieldTable[reg]);
}

void EmitOpModRM(JitCompileState* st, uint8_t opcode, uint32_t regField, int base, int32_t disp) {
    EmitByte(st, opcode);
    EmitBaseDisp(st, regField, base, disp);
}

void EmitImmediate(JitCompileState* st, int32_t value, int size) {
    if (size == 1) {
        EmitByte(st, static_cast<uint8_t>(value));
    } else if (size == 2) {
        EmitOp2(st, static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8));
    } else {
        JIT_ASSERT(size == 4);
        EmitWord(st, value);
    }
}

// The operation number is the opcode digit for the ModRM reg field. A target size of 0 counts as
// 4, and the prefixes go out before the opcode.
void EmitAluImm(JitCompileState* st, AluOp alu, const JitOperand& target, int32_t value) {
    uint32_t field = static_cast<uint32_t>(alu) << 3;
    int size = target.size ? target.size : 4;
    EmitSegmentPrefix(st, target);
    if (size == 1) {
        if (IsReg(target)) EmitByteRegCheck(target.kind, 1);
        EmitByte(st, 0x80);
        EmitModRM(st, target, field);
        EmitImmediate(st, value, 1);
        return;
    }
    if (size == 2) EmitByte(st, 0x66);
    // 0x83 sign-extends a single byte to the operand's width: 100 takes this form, 200 does not
    // and is written at full width.
    if (FitsByte(value)) {
        EmitByte(st, 0x83);
        EmitModRM(st, target, field);
        EmitImmediate(st, value, 1);
    } else if (target.kind == EAX) {
        // The accumulator form is operation * 8 + 5; for cmp, digit 7, that is 0x3D.
        EmitByte(st, static_cast<uint8_t>(field + 5));
        EmitImmediate(st, value, size);
    } else {
        EmitByte(st, 0x81);
        EmitModRM(st, target, field);
        EmitImmediate(st, value, size);
    }
}

// Sets the flags for a comparison of reg with value. The register survives only for 0, where test
// gives the same zero, sign, carry and overflow flags as subtracting 0; otherwise it holds the
// difference.
void EmitSubOrTest(JitCompileState* st, int reg, int32_t value) {
    if (value == 0) {
        EmitOp2(st, 0x85, static_cast<uint8_t>(0xC0 | ModRMRegFieldTable[reg] | Enc(reg)));
    } else {
        EmitAluImm(st, ALU_SUB, RegOperand(reg), value);
    }
}

void EmitLoad(JitCompileState* st, int reg, const JitOperand& src) {
    int size = src.size ? src.size : 4;
    EmitByteRegCheck(reg, size);
    uint32_t field = ModRMRegFieldTable[reg];
    if (src.kind == KIND_CONST) {
        int32_t v = src.value;
        // xor of the register with itself takes 2 bytes against 5 for mov, and an inc makes it 1.
        // Unlike mov these change the flags, so a load of a constant must not stand between a
        // compare and its jump.
        if (size == 4 && (v == 0 || v == 1)) {
            EmitOp2(st, 0x33, static_cast<uint8_t>(0xC0 | field | Enc(reg)));
            if (v == 1) EmitByte(st, static_cast<uint8_t>(0x40 + Enc(reg)));
        } else if (size == 4 && v == -1) {
            // or with a sign-extended 0xFF sets all bits in 3 bytes; 0xC8 is the register form
            // with digit 1.
            EmitOp3(st, 0x83, static_cast<uint8_t>(0xC8 | Enc(reg)), 0xFF);
        } else if (size == 1) {
            EmitOp2(st, static_cast<uint8_t>(0xB0 + Enc(reg)), static_cast<uint8_t>(v));
        } else {
            if (size == 2) EmitByte(st, 0x66);
            EmitByte(st, static_cast<uint8_t>(0xB8 + Enc(reg)));
            EmitImmediate(st, v, size);
        }
        return;
    }
    if (IsReg(src)) {
        if (src.kind == reg) return;
        EmitSizedOpcode(st, 0x8A, size);
        EmitModRM(st, src, field);
        return;
    }
    EmitSegmentPrefix(st, src);
    // eax has a form that takes the address directly, without a ModRM byte.
    if (IsAbsolute(src) && reg == EAX) {
        EmitSizedOpcode(st, 0xA0, size);
        EmitWord(st, src.value);
        return;
    }
    EmitSizedOpcode(st, 0x8A, size);
    EmitModRM(st, src, field);
}

// The mirror of EmitLoad: the reg field now names the source and the operand is the destination.
void EmitStore(JitCompileState* st, const JitOperand& target, int reg) {
    int size = target.size ? target.size : 4;
    EmitByteRegCheck(reg, size);
    EmitSegmentPrefix(st, target);
    if (IsAbsolute(target) && reg == EAX) {
        EmitSizedOpcode(st, 0xA2, size);
        EmitWord(st, target.value);
        return;
    }
    EmitSizedOpcode(st, 0x88, size);
    EmitModRM(st, target, ModRMRegFieldTable[reg]);
}

void EmitXchg(JitCompileState* st, int r1, int r2) {
    if (r1 == EAX || r2 == EAX) {
        // The one-byte form exchanges eax with the register in its low bits; with eax on both
        // sides it comes out as 0x90, a nop.
        EmitByte(st, static_cast<uint8_t>(0x90 + Enc(r1 == EAX ? r2 : r1)));
    } else {
        EmitOp2(st, 0x87, static_cast<uint8_t>(0xC0 | ModRMRegFieldTable[r2] | Enc(r1)));
    }
}

// The flags are those of reg minus op, so conditions read with reg on the left.
void EmitCompare(JitCompileState* st, int reg, const JitOperand& op) {
    int size = op.size ? op.size : 4;
    EmitByteRegCheck(reg, size);
    if (op.kind == KIND_CONST) {
        if (size == 1) {
            if (reg == EAX) {
                EmitOp2(st, 0x3C, static_cast<uint8_t>(op.value));
            } else {
                EmitOp3(st, 0x80, static_cast<uint8_t>(0xF8 | Enc(reg)),
                        static_cast<uint8_t>(op.value));
            }
        } else {
            EmitAluImm(st, ALU_CMP, RegOperand(reg, size), op.value);
        }
        return;
    }
    EmitSegmentPrefix(st, op);
    // 0x3A is the form with the register first; the 0x38 form would swap the sides of the
    // comparison.
    EmitSizedOpcode(st, 0x3A, size);
    EmitModRM(st, op, ModRMRegFieldTable[reg]);
}

void EmitShift(JitCompileState* st, ShiftKind kind, int reg, int count) {
    // The processor itself uses only the low five bits of a count for 32-bit shifts: 33 shifts by
    // 1, and 32 emits nothing and leaves the flags alone.
    count &= 31;
    if (count == 0) return;
    if (kind == SHIFT_LEFT && count == 1) {
        // Adding the register to itself doubles it, which is a left shift by 1.
        EmitOp2(st, 0x03, static_cast<uint8_t>(0xC0 | ModRMRegFieldTable[reg] | Enc(reg)));
        return;
    }
    uint8_t modrm = static_cast<uint8_t>(0xC0 | (kind << 3) | Enc(reg));
    if (count == 1) {
        EmitOp2(st, 0xD1, modrm);
    } else {
        EmitOp3(st, 0xC1, modrm, static_cast<uint8_t>(count));
    }
}

// Constants other than 1.0 and +0.0 have no form here and must come from memory. Negative zero has
// its sign bit set and so fails the assertion.
void EmitFpuLoad(JitCompileState* st, const JitOperand& src) {
    if (src.kind == KIND_CONST) {
        // A float constant's bits, or for a double the high word of a value whose low word is 0.
        bool isDouble = src.size == 8;
        uint32_t one = isDouble ? 0x3FF00000u : 0x3F800000u;
        uint32_t bits = static_cast<uint32_t>(src.value);
        if (bits == one) {
            EmitOp2(st, 0xD9, 0xE8);
        } else {
            JIT_ASSERT(bits == 0);
            EmitOp2(st, 0xD9, 0xEE);
        }
        return;
    }
    EmitSegmentPrefix(st, src);
    EmitByte(st, src.size == 8 ? 0xDD : 0xD9);
    EmitModRM(st, src, 0x00);
}

void EmitFpuStore(JitCompileState* st, const JitOperand& target, bool pop) {
    EmitSegmentPrefix(st, target);
    EmitByte(st, target.size == 8 ? 0xDD : 0xD9);
    // Digit 3 stores and pops; digit 2 stores and leaves the value on the FPU stack.
    EmitModRM(st, target, pop ? 0x18 : 0x10);
}

// For callers that write their own opcode before EmitModRM: it has to be called ahead of that
// opcode.
void EmitSegmentPrefixFor(JitCompileState* st, const JitOperand& operand) {
    EmitSegmentPrefix(st, operand);
}

// In the memory form st(0) is the left operand and receives the result; with KIND_FPU_TOP the left
// operand is in st(1), and the pop leaves the result on top.
void EmitFpuArith(JitCompileState* st, FpuOp op, const JitOperand& right) {
    if (right.kind == KIND_FPU_TOP) {
        // st(1) = st(1) op st(0), then pop.
        static const uint8_t popping[8] = {0xC1, 0xC9, 0, 0, 0xE9, 0xE1, 0xF9, 0xF1};
        // The bytes come from a table because the popping forms swap subtract and divide with
        // their reversed versions: digit 4 computed as 0xC0 | 4 << 3 | 1 would be 0xE1, the
        // reversed subtract, not 0xE9. Digits 2 and 3 have no entry and are refused.
        JIT_ASSERT(popping[op] != 0);
        EmitOp2(st, 0xDE, popping[op]);
        return;
    }
    EmitSegmentPrefix(st, right);
    EmitByte(st, right.size == 8 ? 0xDC : 0xD8);
    EmitModRM(st, right, static_cast<uint32_t>(op) << 3);
}

}  // namespace jit
