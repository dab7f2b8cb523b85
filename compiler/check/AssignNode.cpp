// AssignNode: attribution and code generation of plain and compound assignments (iinc for small
// constant steps of int locals).
#include "AssignNode.h"

#include "AssignOperand.h"
#include "BinaryOpNode.h"
#include "CodeGenState.h"
#include "ConstOperand.h"
#include "GenOperand.h"
#include "JavaNumbers.h"
#include "LocalOperand.h"
#include "MethodType.h"
#include "NameResolver.h"
#include "OperatorSymbol.h"
#include "PrimitiveType.h"
#include "TypeEnvironment.h"

namespace kavo {

using namespace TypeTags;
using namespace TreeTags;

// Checks assignments and generates their code. attr types the target first, because a plain value
// is checked against that type; a compound form resolves a binary operator whose result must
// convert back to the target. gen relies on operatorSym and on the types left on both sides.
// Except for the increment shortcut, it leaves the store to the assign operand it answers, so the
// consumer decides whether the value is also kept.
Type* AssignNode::attr(CheckContext* env, int kindMask, Type* expected) {
    if (!NameResolver::checkKinds(position, KindBits::kAnyValue, kindMask)) {
        type = TypeEnvironment::anyType;
        return type;
    }
    Type* anything = TypeEnvironment::anythingType;
    Type* lt = lhs->attr(env, KindBits::kVariable, anything);
    if (tag == kAssign) {
        rhs->attr(env, KindBits::kAnyValue, lt);
    } else {
        // As for a binary operator, the value must not be void (s += voidCall()).
        Type* rt = NameResolver::checkNonVoid(rhs->position,
                                              rhs->attr(env, KindBits::kAnyValue, anything));
        // Subtracting the offset gives the plain operator's tag: 50 becomes 38.
        operatorSym = BinaryOpNode::resolveOperator(
            position, BinaryOpNode::operatorName(tag - kAssignOpOffset), env, {lt, rt});
        if (operatorSym != nullptr) {
            Type* r = operatorSym->type->resultType();
            // The implied narrowing (i += 1.5 on an int) is accepted wherever a cast would be.
            if (!NameResolver::isCastable(r, lt)) NameResolver::checkType(rhs->position, r, lt);
        }
    }
    type = NameResolver::checkType(position, lt, expected);
    return type;
}

GenOperand* AssignNode::gen(CodeGenState* state) {
    GenOperand* target = lhs->gen(state);
    Type* lt = lhs->type;
    if (tag == kAssign) {
        rhs->gen(state)->coerceRef(rhs->type, lt)->load(lt);
        return GenOperand::makeAssignOperand(target);
    }
    if ((tag == kPlus + kAssignOpOffset || tag == kMinus + kAssignOpOffset) &&
        target->kind == GenOperand::kLocal && lt->tag == kInt && rhs->type->isPrimitive() &&
        rhs->type->tag <= kInt) {
        // Both forms become one signed step, which must fit a signed byte: i -= 128 gives -128 and
        // is an increment, while i += 128 takes the general path.
        int32_t d = static_cast<PrimitiveType*>(rhs->type)->intValue();
        if (tag == kMinus + kAssignOpOffset) d = JavaNumbers::ineg(d);
        if (d >= -128 && d <= 127) {
            static_cast<LocalOperand*>(target)->increment(d);
            return target;
        }
    }
    // Whatever the target keeps on the stack is needed twice, to read the old value and to store
    // the new one.
    target->duplicate(lt);
    BinaryOpNode::genBinary(operatorSym, tag - kAssignOpOffset, target, rhs, lhs);
    GenOperand::stackOperand()->coerceRef(operatorSym->type->resultType(), lt);
    return GenOperand::makeAssignOperand(target);
}

}  // namespace kavo
