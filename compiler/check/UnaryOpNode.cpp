// UnaryOpNode: attribution and code generation of unary operators, increments and decrements
// (iinc on int locals).
#include "UnaryOpNode.h"

#include "AssignOperand.h"
#include "BinaryOpNode.h"
#include "CodeGenState.h"
#include "CompilerFault.h"
#include "CondOperand.h"
#include "ConstOperand.h"
#include "ConstantFolder.h"
#include "GenOperand.h"
#include "LocalOperand.h"
#include "Name.h"
#include "NameResolver.h"
#include "OperatorSymbol.h"
#include "Type.h"
#include "TypeEnvironment.h"

namespace kavo {

using namespace TypeTags;
using namespace TreeTags;

// Resolves a unary operator by its interned name, folds it when the operand is constant, and
// otherwise generates code from the resolved opcode. Attribution stores the operator symbol and
// the type that generation depends on, so it has to come first. Increments and decrements either
// change an int local in place or go through a load, add or subtract, and store sequence.
Name* UnaryOpNode::operatorName(int tag) {
    static Name* names[kPostDec - kPos + 1] = {};
    // The tag indexes the cache directly, so it must lie between kPos and kPostDec.
    Name*& n = names[tag - kPos];
    if (n == nullptr) n = Name::internByteArray(std::string_view(operatorText(tag)));
    return n;
}

Type* UnaryOpNode::attr(CheckContext* env, int kindMask, Type* expected) {
    if (!NameResolver::checkKinds(position, KindBits::kAnyValue, kindMask)) {
        type = TypeEnvironment::anyType;
        return type;
    }
    // Relies on the increment and decrement tags being numbered after the other unary tags; those
    // operators need a variable, not just a value.
    const bool changes = tag >= kPreInc;
    Type* t = operand->attr(env, changes ? KindBits::kVariable : KindBits::kAnyValue,
                            TypeEnvironment::anythingType);
    operatorSym = BinaryOpNode::resolveOperator(position, operatorName(tag), env, {t});
    Type* result = TypeEnvironment::anyType;
    if (operatorSym != nullptr) {
        result = operatorSym->type->resultType();
        if (t->isPrimitive()) {
            result = ConstantFolder::foldUnary(position, t, operatorSym->opcode, result);
        }
    }
    type = NameResolver::checkType(position, result, expected);
    return type;
}

GenOperand* UnaryOpNode::gen(CodeGenState* state) {
    if (type->isPrimitive()) return GenOperand::makeConstOperand(type);
    GenOperand* item = operand->gen(state);
    Type* t = operand->type;
    const int op = operatorSym->opcode;
    const int tc = CodeGenState::truncTypecodeOf(t);
    // Only int locals take the in-place increment; a byte local needs narrowing afterwards.
    const bool intLocal = item->kind == GenOperand::kLocal && t->tag == kInt;
    switch (tag) {
        case kPos:
            item->load(t);
            return GenOperand::stackOperand();
        case kNeg:
            item->load(t);
            CodeGenState::emitOp(op);
            return GenOperand::stackOperand();
        case kNot:
            // Negation inverts the operand's condition, so the operator's opcode is not emitted.
            return static_cast<CondOperand*>(item->makeCond())->negate();
        case kCompl:
            item->load(t);
            // Complement is computed against -1: 5 xor -1 gives -6.
            CodeGenState::emitMinusOne(tc);
            CodeGenState::emitOp(op);
            return GenOperand::stackOperand();
        case kPreInc:
        case kPreDec:
            if (intLocal) {
                static_cast<LocalOperand*>(item)->increment(tag == kPreInc ? 1 : -1);
                return item;
            }
            // The load uses up the operand's address parts, so a copy is kept for the store.
            item->duplicate(t);
            item->load(t);
            CodeGenState::emitOp(CodeGenState::one(tc));
            CodeGenState::emitOp(op);
            // The arithmetic is done in int, so narrower types are cut back: a byte 127 plus 1 is
            // 128 and becomes -128.
            if (t->tag < kInt)
                GenOperand::stackOperand()->coerceRef(TypeEnvironment::typeByTag[kInt], t);
            return GenOperand::makeAssignOperand(item);
        case kPostInc:
        case kPostDec:
            if (intLocal) {
                // Loading first keeps the old value: with 5 in the local, 5 stays on the stack and
                // the local becomes 6.
                item->load(t);
                static_cast<LocalOperand*>(item)->increment(tag == kPostInc ? 1 : -1);
                return GenOperand::stackOperand();
            }
            item->duplicate(t);
            item->load(t);
            // Tucks a copy of the old value beneath the address parts, where it remains as the
            // result once the store has consumed the rest.
            item->stash(t, CodeGenState::width(t));
            CodeGenState::emitOp(CodeGenState::one(tc));
            CodeGenState::emitOp(op);
            if (t->tag < kInt)
                GenOperand::stackOperand()->coerceRef(TypeEnvironment::typeByTag[kInt], t);
            item->store(t);
            return GenOperand::stackOperand();
        default:
            throw CompilerFault("gen");
    }
}

}  // namespace kavo
