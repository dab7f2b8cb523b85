// ConstantFolder: folding of unary and binary operators and of casts on constant types.
#include "ConstantFolder.h"

#include <cmath>

#include "ClassSymbol.h"
#include "JavaNumbers.h"
#include "Name.h"
#include "PrimitiveType.h"

namespace kavo {

using namespace TypeTags;
namespace jn = JavaNumbers;

namespace {

// -1, 0 or 1 as fcmpl/dcmpl (NaN gives -1) or fcmpg/dcmpg (NaN gives 1) answer.
int compareFloating(double a, double b, int nanResult) {
    // NaN must be caught first, since both comparisons below are false for it and would report 0,
    // meaning equal. Floats arrive widened to double, which is exact and keeps their order.
    if (std::isnan(a) || std::isnan(b)) return nanResult;
    return a < b ? -1 : (a > b ? 1 : 0);
}

bool testZero(int op, int32_t v) {
    switch (op) {
        case 153:
            return v == 0;  // ifeq
        case 154:
            return v != 0;  // ifne
        case 155:
            return v < 0;  // iflt
        case 156:
            return v >= 0;  // ifge
        case 157:
            return v > 0;  // ifgt
        default:
            // Reached for 158 alone, because foldUnary passes on only 153 to 158.
            return v <= 0;  // ifle
    }
}

bool compareInts(int op, int32_t a, int32_t b) {
    switch (op) {
        case 159:
            return a == b;  // if_icmpeq
        case 160:
            return a != b;  // if_icmpne
        case 161:
            return a < b;  // if_icmplt
        case 162:
            return a >= b;  // if_icmpge
        case 163:
            return a > b;  // if_icmpgt
        default:
            // Reached for 164 alone, because fold passes on only 159 to 164.
            return a <= b;  // if_icmple
    }
}

// Two constants compared as objects: string constants by their texts, every other constant is
// unique per tag and value.
bool sameConstant(Type* a, Type* b) {
    a = a->asConstant();
    b = b->asConstant();
    auto* sa = dynamic_cast<StringConstantType*>(a);
    auto* sb = dynamic_cast<StringConstantType*>(b);
    // A string against a constant of another kind is unequal, and the null checks come before
    // either value is read.
    if (sa || sb) return sa && sb && sa->value == sb->value;
    return a == b;
}

bool isJavaLangString(Type* t) {
    // The name is interned once, on the first call, so the test below can compare pointers instead
    // of characters. A type without a symbol is simply not String.
    static Name* stringName = Name::internByteArray(std::string_view("java.lang.String"));
    return t->typeSymbol != nullptr && t->typeSymbol->fullName() == stringName;
}

// The constant `op` computes with the result tag, or the result type when it is not folded.
Type* fold(PrimitiveType* l, PrimitiveType* r, int op, int tag, Type* resultType);

}  // namespace

Type* ConstantFolder::foldBinary(int, Type* left, Type* right, int op, Type* resultType) {
    auto* l = static_cast<PrimitiveType*>(left);
    auto* r = static_cast<PrimitiveType*>(right);
    // Such an opcode packs two instructions: the compare in the bits above the low nine, the
    // branch in the low nine. For 5L < 7L with lcmp (148) and iflt (155) it is 148 * 512 + 155 =
    // 75931; the compare gives -1, and -1 < 0 then folds to 1. The pseudo-opcodes 256 to 259 stay
    // below this limit.
    if (op >= 512) {
        // A compare instruction (lcmp, fcmpl ...) whose -1, 0 or 1 a branch then tests.
        Type* c = fold(l, r, op >> 9, kInt, nullptr);
        // The compare was given a null result type, so null here means it was not folded, and the
        // caller gets its own result type back as that sign.
        if (c == nullptr) return resultType;
        return foldUnary(0, c, op & 511, resultType);
    }
    return fold(l, r, op, resultType->tag, resultType);
}

namespace {

// The opcode alone decides how the operands are read and which kind of constant is built; the tag
// only marks the result, so a comparison of ints can yield a boolean constant. Returning
// resultType, which may be null, tells the caller that nothing was folded.
Type* fold(PrimitiveType* l, PrimitiveType* r, int op, int tag, Type* resultType) {
    switch (op) {
        case 96:
            // Java ints wrap around on overflow, where a bare C++ + on signed values would be
            // undefined: 2147483647 + 1 has to give -2147483648. The same holds for the other
            // helper calls on ints and longs.
            return IntConstantType::of(tag, jn::iadd(l->intValue(), r->intValue()));
        case 100:
            return IntConstantType::of(tag, jn::isub(l->intValue(), r->intValue()));
        case 104:
            return IntConstantType::of(tag, jn::imul(l->intValue(), r->intValue()));
        case 108:
        case 112:
            // Division by zero is no constant: it compiles to the instruction, which throws.
            if (r->intValue() == 0) return resultType;
            // Apart from zero, one more divisor is special: the smallest int divided by -1
            // overflows, which C++ leaves undefined and Java defines as the smallest int again,
            // with remainder 0.
            return IntConstantType::of(tag, op == 108 ? jn::idiv(l->intValue(), r->intValue())
                                                      : jn::irem(l->intValue(), r->intValue()));
        case 126:
        case ConstantFolder::kCondAnd:
            // && can share the bitwise case because both operands are already constants, so there
            // is no evaluation to skip. This relies on booleans being held as 0 or 1: values such
            // as 2 and 1 would give 0.
            return IntConstantType::of(tag, l->intValue() & r->intValue());
        case 128:
        case ConstantFolder::kCondOr:
            return IntConstantType::of(tag, l->intValue() | r->intValue());
        case 130:
            return IntConstantType::of(tag, l->intValue() ^ r->intValue());
        case 120:
            // Java uses only the low five bits of an int's shift count, so 1 << 33 is 2, while C++
            // leaves a shift by 32 or more undefined.
            return IntConstantType::of(tag, jn::ishl(l->intValue(), r->intValue()));
        case 122:
            return IntConstantType::of(tag, jn::ishr(l->intValue(), r->intValue()));
        case 124:
            return IntConstantType::of(tag, jn::iushr(l->intValue(), r->intValue()));
        case 159:
        case 160:
        case 161:
        case 162:
        case 163:
        case 164:
            return IntConstantType::of(
                tag, ConstantFolder::boolToInt(compareInts(op, l->intValue(), r->intValue())));
        case 165:
        case 166:
            // Comparing with op == 165 turns the answer round for 166: two equal strings under 166
            // give true == false, hence 0.
            return IntConstantType::of(
                tag, ConstantFolder::boolToInt(sameConstant(l, r) == (op == 165)));
        case 97:
            return LongConstantType::of(tag, jn::ladd(l->longValue(), r->longValue()));
        case 101:
            return LongConstantType::of(tag, jn::lsub(l->longValue(), r->longValue()));
        case 105:
            return LongConstantType::of(tag, jn::lmul(l->longValue(), r->longValue()));
        case 109:
        case 113:
            // As with ints, a zero divisor is left to the instruction at run time.
            if (r->longValue() == 0) return resultType;
            return LongConstantType::of(tag, op == 109 ? jn::ldiv(l->longValue(), r->longValue())
                                                       : jn::lrem(l->longValue(), r->longValue()));
        case 127:
            return LongConstantType::of(tag, l->longValue() & r->longValue());
        case 129:
            return LongConstantType::of(tag, l->longValue() | r->longValue());
        case 131:
            return LongConstantType::of(tag, l->longValue() ^ r->longValue());
        case 121:
            // The long shift instructions take an int count, so the right operand is read as an
            // int even though the left one is a long.
            return LongConstantType::of(tag, jn::lshl(l->longValue(), r->intValue()));
        case 123:
            return LongConstantType::of(tag, jn::lshr(l->longValue(), r->intValue()));
        case 125:
            return LongConstantType::of(tag, jn::lushr(l->longValue(), r->intValue()));
        case 148: {
            int64_t a = l->longValue(), b = r->longValue();
            return IntConstantType::of(tag, a < b ? -1 : (a > b ? 1 : 0));
        }
        case 98:
            return FloatConstantType::of(tag, l->floatValue() + r->floatValue());
        case 102:
            return FloatConstantType::of(tag, l->floatValue() - r->floatValue());
        case 106:
            return FloatConstantType::of(tag, l->floatValue() * r->floatValue());
        case 110:
            // No guard for zero is needed here: floating division does not throw in Java, and 1.0f
            // / 0.0f is infinity.
            return FloatConstantType::of(tag, l->floatValue() / r->floatValue());
        case 114:
            return FloatConstantType::of(tag, jn::frem(l->floatValue(), r->floatValue()));
        case 149:
        case 150:
            return IntConstantType::of(
                tag, compareFloating(l->floatValue(), r->floatValue(), op == 149 ? -1 : 1));
        case 99:
            return DoubleConstantType::of(tag, l->doubleValue() + r->doubleValue());
        case 103:
            return DoubleConstantType::of(tag, l->doubleValue() - r->doubleValue());
        case 107:
            return DoubleConstantType::of(tag, l->doubleValue() * r->doubleValue());
        case 111:
            return DoubleConstantType::of(tag, l->doubleValue() / r->doubleValue());
        case 115:
            return DoubleConstantType::of(tag, jn::drem(l->doubleValue(), r->doubleValue()));
        case 151:
        case 152:
            return IntConstantType::of(
                tag, compareFloating(l->doubleValue(), r->doubleValue(), op == 151 ? -1 : 1));
        case ConstantFolder::kStringConcat:
            // Both operands must already be able to give their text through stringValue, as no
            // conversion is done here. The tag is fixed to class, whatever tag was passed in.
            return StringConstantType::of(kClass, l->stringValue() + r->stringValue());
        default:
            return resultType;  // every opcode folding does not know
    }
}

}  // namespace

Type* ConstantFolder::foldUnary(int, Type* operand, int op, Type* resultType) {
    auto* x = static_cast<PrimitiveType*>(operand);
    int tag = resultType->tag;
    switch (op) {
        case 0:
            // Opcode 0 computes nothing but may change the tag: a char constant 97 with an int
            // result type becomes the int constant 97. For wider tags the operand is returned
            // untouched, so it must already have the right type.
            return tag <= kInt ? IntConstantType::of(tag, x->intValue()) : operand;
        case 116:
            return IntConstantType::of(tag, jn::ineg(x->intValue()));
        case 117:
            return LongConstantType::of(tag, jn::lneg(x->longValue()));
        case 118:
            return FloatConstantType::of(tag, -x->floatValue());
        case 119:
            return DoubleConstantType::of(tag, -x->doubleValue());
        case 130:
            // With a single operand the xor opcode stands for the complement, that is xor with -1:
            // 5 becomes -6.
            return IntConstantType::of(tag, ~x->intValue());
        case 131:
            return LongConstantType::of(tag, ~x->longValue());
        case 153:
        case 154:
        case 155:
        case 156:
        case 157:
        case 158:
            // Serves plain tests against zero as well as the second half of foldBinary's packed
            // opcodes, where the operand is the -1, 0 or 1 of the compare.
            return IntConstantType::of(tag, ConstantFolder::boolToInt(testZero(op, x->intValue())));
        case kBoolNot:
            // Only the lowest bit counts, so 0 becomes 1 and 1 becomes 0.
            return IntConstantType::of(tag, 1 - (x->intValue() & 1));
        default:
            return resultType;  // increments and decrements
    }
}

Type* ConstantFolder::coerce(Type* constant, Type* target) {
    if (constant->tag == target->tag) {
        // Only String keeps a string constant: a cast to another class makes a plain reference
        // (so overloads see the cast's type).
        if (constant->tag == kClass && !isJavaLangString(target)) return target;
        return constant;
    }
    // Reached only when the tags differ, as in a cast of an int constant to long. Any other target
    // yields the plain type, which ends constant folding for the expression.
    if (Type::isNumericTag(target->tag)) return constant->constantAs(target->tag);
    return target;
}

}  // namespace kavo
