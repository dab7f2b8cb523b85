// JCodegen.h: the IA-32 encoder: registers, operand descriptors and the emitters.
#pragma once

#include <cstdint>

#include "JitState.h"

namespace jit {

// JIT register numbers: scratch 0-2, locals 3-6, stack pointer 7.
enum JitRegister : int { EAX = 0, EDX = 1, ECX = 2, EBX = 3, ESI = 4, EDI = 5, EBP = 6, ESP = 7 };

extern const uint8_t RegisterEncodingTable[8];
extern const uint8_t ModRMRegFieldTable[8];

// Operand kinds.
enum : int32_t {
    KIND_REG = 0,          // 0-7: register r
    KIND_IND = 8,          // 8-15: [r]
    KIND_DISP = 16,        // 16-23: [r + displacement]
    KIND_STACK_SLOT = 23,  // [esp + displacement + bytes pushed]
    KIND_SCALED = 24,      // 24-30: [r * 2^scale + disp32]
    KIND_INDEXED = 32,     // 32-95: [base + index * 2^scale + displacement], 32 + 8 * index + base
    KIND_ABS = 96,
    KIND_CONST = 97,
    KIND_FPU_TOP = 98,
    KIND_FS_ABS = 100,
    KIND_FLAGS = 101,
};

struct JitOperand {
    int32_t kind;
    uint8_t scale;
    uint8_t size;
    int32_t value;
    int32_t local;
};

inline JitOperand RegOperand(int r, int size = 4) {
    return {KIND_REG + r, 0, uint8_t(size), 0, -1};
}
inline JitOperand MemOperand(int r, int32_t disp, int size = 4) {
    return {KIND_DISP + r, 0, uint8_t(size), disp, -1};
}
inline JitOperand IndexedOperand(int base, int index, int scale, int32_t disp, int size = 4) {
    return {KIND_INDEXED + 8 * index + base, uint8_t(scale), uint8_t(size), disp, -1};
}
inline JitOperand AbsOperand(int32_t address, int size = 4) {
    return {KIND_ABS, 0, uint8_t(size), address, -1};
}
inline JitOperand ConstOperand(int32_t value, int size = 4) {
    return {KIND_CONST, 0, uint8_t(size), value, -1};
}

// Group-1 operations (the ModRM reg field of 0x80/0x81/0x83).
enum AluOp : int {
    ALU_ADD = 0,
    ALU_OR = 1,
    ALU_ADC = 2,
    ALU_SBB = 3,
    ALU_AND = 4,
    ALU_SUB = 5,
    ALU_XOR = 6,
    ALU_CMP = 7
};
enum ShiftKind : int { SHIFT_LEFT = 4, SHIFT_RIGHT_LOGICAL = 5, SHIFT_RIGHT_ARITH = 7 };
// x87 operations: the result is the left operand op the right operand.
enum FpuOp : int { FPU_ADD = 0, FPU_MUL = 1, FPU_SUB = 4, FPU_SUBR = 5, FPU_DIV = 6, FPU_DIVR = 7 };

// Lowest-bit index (-1 for 0) and set-bit count of every byte value.
struct RegisterMaskTables {
    int8_t lowestBit[256];
    uint8_t bitCount[256];
};
extern RegisterMaskTables gRegisterMasks;
void BuildRegisterMaskTables();
int LowestSetBit(uint32_t mask);

void EmitByte(JitCompileState* st, uint8_t b);
void EmitOp2(JitCompileState* st, uint8_t b1, uint8_t b2);
void EmitOp3(JitCompileState* st, uint8_t b1, uint8_t b2, uint8_t b3);
void EmitOpImm32(JitCompileState* st, uint8_t op, int32_t imm);
void EmitOpImm32(JitCompileState* st, uint8_t op1, uint8_t op2, int32_t imm);
void EmitModRM(JitCompileState* st, const JitOperand& operand, uint32_t regField);
void EmitSizedOpcode(JitCompileState* st, uint8_t opcode, int size);
void EmitMovRegReg(JitCompileState* st, int r1, int r2);
void EmitAddImm(JitCompileState* st, int reg, int32_t value);
void EmitLoadAddress(JitCompileState* st, int reg, const JitOperand& operand);
void EmitOpModRM(JitCompileState* st, uint8_t opcode, uint32_t regField, int base, int32_t disp);
void EmitImmediate(JitCompileState* st, int32_t value, int size);
void EmitAluImm(JitCompileState* st, AluOp op, const JitOperand& target, int32_t value);
void EmitSubOrTest(JitCompileState* st, int reg, int32_t value);
void EmitLoad(JitCompileState* st, int reg, const JitOperand& source);
void EmitStore(JitCompileState* st, const JitOperand& target, int reg);
void EmitXchg(JitCompileState* st, int r1, int r2);
void EmitCompare(JitCompileState* st, int reg, const JitOperand& operand);
void EmitShift(JitCompileState* st, ShiftKind kind, int reg, int count);
void EmitFpuLoad(JitCompileState* st, const JitOperand& source);
void EmitFpuStore(JitCompileState* st, const JitOperand& target, bool pop);
void EmitFpuArith(JitCompileState* st, FpuOp op, const JitOperand& right);
// The fs prefix of an operand of kind 100, nothing for others.
void EmitSegmentPrefixFor(JitCompileState* st, const JitOperand& operand);

}  // namespace jit
