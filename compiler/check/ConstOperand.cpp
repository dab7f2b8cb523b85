// ConstOperand: iconst, bipush, sipush, ldc, ldc_w, ldc2_w and the x/fconst forms.
#include "ConstOperand.h"

#include <bit>

#include "CodeGenState.h"
#include "CompilerFault.h"
#include "CondOperand.h"
#include "PrimitiveType.h"
#include "TypeEnvironment.h"
#include "TypeTags.h"

namespace kavo {

// Carries a compile-time constant through code generation without emitting anything until load is
// called. Conversions and conditions are worked out on the value itself: coerce answers with a new
// constant operand and makeCond with a branch that is fixed in advance. load then picks the
// instruction from the constant's tag and value, and falls back on the constant pool for values
// that no short form covers.
OperandPool<ConstOperand> ConstOperand::pool;

namespace {

// ldc or ldc_w of the constant's own pool entry.
void loadFromPool(Type* c) {
    const int32_t index = CodeGenState::poolPort.put(CodeGenState::pool, c);
    // ldc has a one-byte index, so entry 255 still fits and entry 256 needs ldc_w.
    if (index < 256) {
        CodeGenState::emitOp1(18, index);
    } else {
        CodeGenState::emitOp2(19, index);
    }
}

}  // namespace

GenOperand* ConstOperand::load(Type*) {
    auto* c = static_cast<PrimitiveType*>(constant);
    switch (constant->tag) {
        case TypeTags::kByte:
        case TypeTags::kChar:
        case TypeTags::kShort:
        case TypeTags::kInt:
        case TypeTags::kBoolean: {
            const int32_t v = c->intValue();
            if (v >= -1 && v <= 5) {
                // iconst_m1 to iconst_5 are the consecutive opcodes 2 to 8, so the value is the
                // offset: -1 gives 2 and 5 gives 8.
                CodeGenState::emitOp(3 + v);
            } else if (v >= -128 && v <= 127) {
                // The mask keeps the operand to one byte, which bipush sign-extends again: -2 is
                // written as 254.
                CodeGenState::emitOp1(16, v & 0xFF);
            } else if (v < -32768 || v > 32767) {
                loadFromPool(constant);
            } else {
                CodeGenState::emitOp2(17, v & 0xFFFF);
            }
            break;
        }
        case TypeTags::kLong: {
            const int64_t v = c->longValue();
            if (v == 0 || v == 1) {
                CodeGenState::emitOp(9 + static_cast<int32_t>(v));
            } else {
                // Longs and doubles take two stack slots and load only through ldc2_w, whatever
                // the index.
                CodeGenState::emitOp2(20, CodeGenState::poolPort.put(CodeGenState::pool, constant));
            }
            break;
        }
        case TypeTags::kFloat: {
            const float v = c->floatValue();
            const uint32_t bits = std::bit_cast<uint32_t>(v);
            // Comparing bits rather than the value keeps -0.0f out: it equals 0.0f, yet fconst_0
            // would lose its sign.
            if (bits == 0 || v == 1.0f || v == 2.0f) {
                CodeGenState::emitOp(11 + static_cast<int32_t>(v));
            } else {
                loadFromPool(constant);
            }
            break;
        }
        case TypeTags::kDouble: {
            const double v = c->doubleValue();
            const uint64_t bits = std::bit_cast<uint64_t>(v);
            if (bits == 0 || v == 1.0) {
                CodeGenState::emitOp(14 + static_cast<int32_t>(v));
            } else {
                CodeGenState::emitOp2(20, CodeGenState::poolPort.put(CodeGenState::pool, constant));
            }
            break;
        }
        case TypeTags::kClass:
            loadFromPool(constant);
            break;
        default:
            throw CompilerFault("load");
    }
    return stackOperand();
}

GenOperand* ConstOperand::coerce(Type* type, int32_t from, int32_t to) {
    if (from == to) return this;
    if (to == 4) return GenOperand::coerce(type, from, to);
    auto* c = static_cast<PrimitiveType*>(constant);
    Type* folded = nullptr;
    switch (to) {
        case 0:
            // Tags up to int already load as an int, so the constant is kept as it is.
            folded = constant->tag <= TypeTags::kInt
                         ? constant
                         : IntConstantType::of(TypeTags::kInt, c->intValue());
            break;
        case 1:
            folded = constant->constantAs(TypeTags::kLong);
            break;
        case 2:
            folded = constant->constantAs(TypeTags::kFloat);
            break;
        case 3:
            folded = constant->constantAs(TypeTags::kDouble);
            break;
        case 5:
            // Narrowing happens on the value, but the result stays an int constant, as the stack
            // has no byte: 300 becomes 44.
            folded = IntConstantType::of(TypeTags::kInt, static_cast<int8_t>(c->intValue()));
            break;
        case 6:
            // Unsigned, unlike the byte and short cases: -1 becomes 65535.
            folded = IntConstantType::of(TypeTags::kInt, static_cast<uint16_t>(c->intValue()));
            break;
        case 7:
            folded = IntConstantType::of(TypeTags::kInt, static_cast<int16_t>(c->intValue()));
            break;
        default:
            return GenOperand::coerce(type, from, to);
    }
    return makeConstOperand(folded);
}

GenOperand* ConstOperand::makeCond() {
    auto* c = static_cast<PrimitiveType*>(constant);
    // The outcome is known, so the branch is either always taken (167) or never (168), with no
    // test at run time.
    return makeCondOperand(c->intValue() != 0 ? 167 : 168);
}

void ConstOperand::emitInt(int32_t value) {
    makeConstOperand(IntConstantType::of(TypeTags::kInt, value))->load(nullptr);
}

ConstOperand* GenOperand::makeConstOperand(Type* constant) {
    ConstOperand* o = ConstOperand::pool.take();
    o->constant = constant;
    return o;
}

}  // namespace kavo
