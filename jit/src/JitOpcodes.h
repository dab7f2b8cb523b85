// JitOpcodes.h: bytecode opcode numbers and the opcode length table of the analysis.
#pragma once

#include <cstdint>

namespace jit {

enum Opcode : uint8_t {
    OP_NOP = 0,
    OP_ACONST_NULL = 1,
    OP_LCONST_0 = 9,
    OP_DCONST_0 = 14,
    OP_BIPUSH = 16,
    OP_LDC = 18,
    OP_LDC_W = 19,
    OP_LDC2_W = 20,
    OP_ILOAD = 21,
    OP_LLOAD = 22,
    OP_FLOAD = 23,
    OP_DLOAD = 24,
    OP_ALOAD = 25,
    OP_ILOAD_0 = 26,
    OP_LLOAD_0 = 30,
    OP_FLOAD_0 = 34,
    OP_DLOAD_0 = 38,
    OP_ALOAD_0 = 42,
    OP_ALOAD_3 = 45,
    OP_ISTORE = 54,
    OP_LSTORE = 55,
    OP_FSTORE = 56,
    OP_DSTORE = 57,
    OP_ASTORE = 58,
    OP_ISTORE_0 = 59,
    OP_LSTORE_0 = 63,
    OP_FSTORE_0 = 67,
    OP_DSTORE_0 = 71,
    OP_ASTORE_0 = 75,
    OP_ASTORE_3 = 78,
    OP_IINC = 132,
    OP_IFEQ = 153,
    OP_IF_ACMPNE = 166,
    OP_GOTO = 167,
    OP_JSR = 168,
    OP_RET = 169,
    OP_TABLESWITCH = 170,
    OP_LOOKUPSWITCH = 171,
    OP_IRETURN = 172,
    OP_RETURN = 177,
    OP_GETSTATIC = 178,
    OP_PUTSTATIC = 179,
    OP_GETFIELD = 180,
    OP_PUTFIELD = 181,
    OP_INVOKEVIRTUAL = 182,
    OP_INVOKESPECIAL = 183,
    OP_INVOKESTATIC = 184,
    OP_INVOKEINTERFACE = 185,
    OP_INVOKEDYNAMIC = 186,
    OP_NEW = 187,
    OP_NEWARRAY = 188,
    OP_ANEWARRAY = 189,
    OP_ATHROW = 191,
    OP_CHECKCAST = 192,
    OP_INSTANCEOF = 193,
    OP_WIDE = 196,
    OP_MULTIANEWARRAY = 197,
    OP_IFNULL = 198,
    OP_IFNONNULL = 199,
    OP_GOTO_W = 200,
    OP_JSR_W = 201,
    OP_BREAKPOINT = 202,
    // The virtual machine's quick forms, written by its interpreter.
    OP_LDC_QUICK = 203,
    OP_LDC_W_QUICK = 204,
    OP_LDC2_W_QUICK = 205,
    OP_GETFIELD_QUICK = 206,
    OP_PUTFIELD_QUICK = 207,
    OP_GETFIELD2_QUICK = 208,
    OP_PUTFIELD2_QUICK = 209,
    OP_GETSTATIC_QUICK = 210,
    OP_PUTSTATIC_QUICK = 211,
    OP_GETSTATIC2_QUICK = 212,
    OP_PUTSTATIC2_QUICK = 213,
    OP_INVOKEVIRTUAL_QUICK = 214,
    OP_INVOKENONVIRTUAL_QUICK = 215,
    OP_INVOKESUPER_QUICK = 216,
    OP_INVOKESTATIC_QUICK = 217,
    OP_INVOKEINTERFACE_QUICK = 218,
    OP_INVOKEVIRTUALOBJECT_QUICK = 219,
    OP_INVOKEIGNORED_QUICK = 220,
    OP_NEW_QUICK = 221,
    OP_ANEWARRAY_QUICK = 222,
    OP_MULTIANEWARRAY_QUICK = 223,
    OP_CHECKCAST_QUICK = 224,
    OP_INSTANCEOF_QUICK = 225,
    OP_INVOKEVIRTUAL_QUICK_W = 226,
    OP_GETFIELD_QUICK_W = 227,
    OP_PUTFIELD_QUICK_W = 228,
    OP_NONNULL_QUICK = 229,
    OP_FIRST_UNDEFINED = 230,
};

// Length of every opcode in bytes; 99 marks the switches, whose length depends on their operands.
extern const uint16_t OpcodeLengthTable[256];
constexpr uint16_t kVariableLength = 99;

// Fixed stack effect in words of the opcodes whose effect does not depend on a constant; 99 for
// those that do (field accesses, invocations, multianewarray, invokeignored_quick).
extern const int8_t OpcodeStackEffect[256];

// The length of the instruction at pc, switches and wide forms included; 0 when it does not fit
// in the code or is malformed.
uint32_t InstructionLength(const uint8_t* code, uint32_t codeLength, uint32_t pc);

inline int32_t ReadS16(const uint8_t* p) {
    return static_cast<int16_t>((p[0] << 8) | p[1]);
}
inline uint32_t ReadU16(const uint8_t* p) {
    return static_cast<uint32_t>((p[0] << 8) | p[1]);
}
inline int32_t ReadS32(const uint8_t* p) {
    return static_cast<int32_t>((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) |
                                (uint32_t(p[2]) << 8) | uint32_t(p[3]));
}

}  // namespace jit
