// JitOpcodes.cpp: opcode lengths and fixed stack effects of the standard and quick opcodes.
#include "JitOpcodes.h"

namespace jit {

// Describes bytecode by size and by net operand-stack change, and measures single instructions
// against the end of the code. InstructionLength works out wide forms and switches from their
// operands, takes other lengths from this table, and then applies one common bounds check. Its
// answer 0 means failure, so a caller stepping through code must test it before advancing.
const uint16_t OpcodeLengthTable[256] = {
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  1,  1, 1, 1, 1,  // 0
    2, 3, 2, 3, 3, 2, 2, 2, 2, 2, 1,  1,  1, 1, 1, 1,  // 16
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  1,  1, 1, 1, 1,  // 32
    1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2,  1,  1, 1, 1, 1,  // 48
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  1,  1, 1, 1, 1,  // 64
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  1,  1, 1, 1, 1,  // 80
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  1,  1, 1, 1, 1,  // 96
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  1,  1, 1, 1, 1,  // 112
    1, 1, 1, 1, 3, 1, 1, 1, 1, 1, 1,  1,  1, 1, 1, 1,  // 128
    1, 1, 1, 1, 1, 1, 1, 1, 1, 3, 3,  3,  3, 3, 3, 3,  // 144
    3, 3, 3, 3, 3, 3, 3, 3, 3, 2, 99, 99, 1, 1, 1, 1,  // 160
    1, 1, 3, 3, 3, 3, 3, 3, 3, 5, 5,  3,  2, 3, 1, 1,  // 176
    3, 3, 1, 1, 1, 4, 3, 3, 5, 5, 1,  2,  3, 3, 3, 3,  // 192
    3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 5,  3,  3, 3, 3, 4,  // 208
    3, 3, 3, 3, 3, 1, 1, 1, 1, 1, 1,  1,  1, 1, 1, 1,  // 224
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  1,  1, 1, 1, 1,  // 240
};

// Entries are words pushed minus words popped, with long and double counting as two: opcode 148,
// lcmp, pops four words and pushes one, giving -3.
const int8_t OpcodeStackEffect[256] = {
    0,  1,  1,  1,  1,  1,  1,  1,  1,  2,  2,  1,  1,  1,  2,  2,   // 0
    1,  1,  1,  1,  2,  1,  2,  1,  2,  1,  1,  1,  1,  1,  2,  2,   // 16
    2,  2,  1,  1,  1,  1,  2,  2,  2,  2,  1,  1,  1,  1,  -1, 0,   // 32
    -1, 0,  -1, -1, -1, -1, -1, -2, -1, -2, -1, -1, -1, -1, -1, -2,  // 48
    -2, -2, -2, -1, -1, -1, -1, -2, -2, -2, -2, -1, -1, -1, -1, -3,  // 64
    -4, -3, -4, -3, -3, -3, -3, -1, -2, 1,  1,  1,  2,  2,  2,  0,   // 80
    -1, -2, -1, -2, -1, -2, -1, -2, -1, -2, -1, -2, -1, -2, -1, -2,  // 96
    -1, -2, -1, -2, 0,  0,  0,  0,  -1, -1, -1, -1, -1, -1, -1, -2,  // 112
    -1, -2, -1, -2, 0,  1,  0,  1,  -1, -1, 0,  0,  1,  1,  -1, 0,   // 128
    -1, 0,  0,  0,  -3, -1, -1, -3, -3, -1, -1, -1, -1, -1, -1, -2,  // 144
    -2, -2, -2, -2, -2, -2, -2, 0,  0,  0,  -1, -1, -1, -2, -1, -2,  // 160
    -1, 0,  99, 99, 99, 99, 99, 99, 99, 99, 0,  1,  0,  0,  0,  -1,  // 176
    0,  0,  -1, -1, 0,  99, -1, -1, 0,  0,  0,  1,  1,  2,  0,  -2,  // 192
    1,  -3, 1,  -1, 2,  -2, 99, 99, 99, 99, 99, 99, 99, 1,  0,  99,  // 208
    0,  0,  99, 99, 99, -1, 0,  0,  0,  0,  0,  0,  0,  0,  0,  0,   // 224
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,   // 240
};

uint32_t InstructionLength(const uint8_t* code, uint32_t codeLength, uint32_t pc) {
    if (pc >= codeLength) return 0;
    uint8_t op = code[pc];
    uint32_t length;
    if (op == OP_WIDE) {
        if (pc + 1 >= codeLength) return 0;
        // Wide iinc has the prefix, the opcode, a two-byte index and a two-byte constant, 6 in
        // all; the other wide forms lack the constant.
        length = code[pc + 1] == OP_IINC ? 6 : 4;
    } else if (OpcodeLengthTable[op] == kVariableLength) {
        // Alignment counts from the start of the code: pc 5 gives base 8 with two padding bytes,
        // and pc 3 gives base 4 with none.
        uint32_t base = (pc + 4) & ~3u;  // operands start aligned after the opcode
        if (base + 12 > codeLength) return 0;
        if (op == OP_TABLESWITCH) {
            // Held in 64 bits so that high - low + 1 cannot overflow for extreme operands.
            int64_t low = ReadS32(code + base + 4);
            int64_t high = ReadS32(code + base + 8);
            if (high < low || high - low + 1 > codeLength) return 0;
            // At pc 5 with low 0 and high 2 this is 3 + 12 + 12 = 27 bytes.
            length = base - pc + 12 + 4 * static_cast<uint32_t>(high - low + 1);
        } else {
            int32_t pairs = ReadS32(code + base + 4);
            if (pairs < 0 || static_cast<uint32_t>(pairs) > codeLength) return 0;
            // Each pair takes 8 bytes, so two pairs at pc 5 give 3 + 8 + 16 = 27.
            length = base - pc + 8 + 8 * static_cast<uint32_t>(pairs);
        }
    } else {
        length = OpcodeLengthTable[op];
    }
    // Subtracting cannot wrap because pc is below codeLength, whereas pc + length might.
    if (length > codeLength - pc) return 0;
    return length;
}

}  // namespace jit
