// TypeTestNode: attribution and code generation of casts (constants folded) and instanceof.
#include "TypeTestNode.h"

#include "AssignOperand.h"
#include "CodeGenState.h"
#include "ConstOperand.h"
#include "ConstantFolder.h"
#include "Diagnostics.h"
#include "GenOperand.h"
#include "MessageCatalog.h"
#include "NameResolver.h"
#include "Type.h"
#include "TypeEnvironment.h"

namespace kavo {

using namespace TypeTags;
using namespace TreeTags;

// Checks casts and instanceof tests and generates their code. Attribution types the operand and
// the type tree first, then settles the result type, which generation reads to choose between a
// constant and emitted code. Attribution must therefore run before generation.
Type* TypeTestNode::attr(CheckContext* env, int kindMask, Type* expected) {
    if (!NameResolver::checkKinds(position, KindBits::kAnyValue, kindMask)) {
        type = TypeEnvironment::anyType;
        return type;
    }
    Type* anything = TypeEnvironment::anythingType;
    Type* e = expr->attr(env, KindBits::kAnyValue, anything);
    Type* t =
        NameResolver::checkNonVoid(clazz->position, clazz->attr(env, KindBits::kClass, anything));
    Type* result;
    if (tag == kCast) {
        if (!NameResolver::isCastable(e, t)) {
            Diagnostics::error(position, MessageCatalog::m364, e, t);
            result = TypeEnvironment::anyType;
        } else if (e->isPrimitive() && t->tag != kAny) {
            // In this code isPrimitive marks a type that carries a constant value, so the cast is
            // folded here.
            result = ConstantFolder::coerce(e, t);
        } else {
            result = t;
        }
    } else if (!NameResolver::isCastable(e, t) ||
               (t->tag != kClass && t->tag != kArray && t->tag != kAny)) {
        Diagnostics::error(position, MessageCatalog::m365, e, t);
        result = TypeEnvironment::anyType;
    } else {
        result = TypeEnvironment::typeByTag[kBoolean];
    }
    type = NameResolver::checkType(position, result, expected);
    return type;
}

GenOperand* TypeTestNode::gen(CodeGenState* state) {
    // A folded cast needs no operand code.
    if (type->isPrimitive()) return GenOperand::makeConstOperand(type);
    if (tag == kCast) return expr->gen(state)->coerceRef(expr->type, clazz->type);
    expr->genLoad(state);
    // Opcode 193 is instanceof: it replaces the loaded reference with 0 or 1.
    CodeGenState::emitOp2(193, CodeGenState::poolIndex(clazz->type));
    return GenOperand::stackOperand();
}

}  // namespace kavo
