// ConstantFolder: the value of an operator applied to compile-time constants, chosen by the
// resolved operator's opcode and computed with Java's exact arithmetic.
#pragma once

namespace kavo {

class Type;

class ConstantFolder {
  public:
    // The pseudo-opcodes of the operators that compile to no single instruction.
    static constexpr int kStringConcat = 256;
    static constexpr int kBoolNot = 257;
    static constexpr int kCondAnd = 258;
    static constexpr int kCondOr = 259;

    // The constant that `opcode` computes from two constants, with the tag of `resultType`; the
    // result type itself when the operation is not folded (floating remainders, and integer
    // division or remainder by zero, which is left to run time where it throws).
    static Type* foldBinary(int position, Type* left, Type* right, int opcode, Type* resultType);
    // The same for one operand.
    static Type* foldUnary(int position, Type* operand, int opcode, Type* resultType);
    // A constant converted to the type of a cast: a constant of a numeric target's tag, the
    // constant itself for an equal tag (a string constant only for a cast to String), else the
    // target type (the cast is no constant).
    static Type* coerce(Type* constant, Type* target);
    static int boolToInt(bool flag) { return flag ? 1 : 0; }
};

}  // namespace kavo
