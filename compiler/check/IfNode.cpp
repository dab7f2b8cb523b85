// IfNode: attribution and code generation of the if statement and the conditional expression.
#include "IfNode.h"

#include "AssignOperand.h"
#include "CheckContext.h"
#include "CodeGenState.h"
#include "CompilerContext.h"
#include "CondOperand.h"
#include "ConstOperand.h"
#include "ConstantFolder.h"
#include "GenOperand.h"
#include "NameResolver.h"
#include "PrimitiveType.h"
#include "Type.h"
#include "TypeEnvironment.h"

namespace kavo {

using namespace TypeTags;
using namespace TreeTags;

namespace {

bool isNumeric(Type* t) {
    return Type::isNumericTag(t->tag);
}

// An int constant (not a char, byte or short one) whose value the type of tag `narrow`
// (byte, char or short) can hold.
bool intConstantFits(Type* c, int narrow) {
    if (!c->isPrimitive() || c->tag != kInt) return false;
    int32_t v = static_cast<PrimitiveType*>(c)->intValue();
    switch (narrow) {
        case kByte:
            return v >= -128 && v <= 127;
        case kChar:
            return v >= 0 && v <= 65535;
        case kShort:
            return v >= -32768 && v <= 32767;
        default:
            return false;
    }
}

}  // namespace

Type* IfNode::conditionalType(int position, Type* thenType, Type* elseType) {
    if (thenType->tag == kAny || elseType->tag == kAny) return TypeEnvironment::anyType;
    if (isNumeric(thenType) && isNumeric(elseType)) {
        int a = thenType->tag, b = elseType->tag;
        if (a == b) return TypeEnvironment::typeByTag[a];
        if ((a == kByte && b == kShort) || (a == kShort && b == kByte)) {
            return TypeEnvironment::typeByTag[kShort];
        }
        if (a < kInt && intConstantFits(elseType, a)) return TypeEnvironment::typeByTag[a];
        if (b < kInt && intConstantFits(thenType, b)) return TypeEnvironment::typeByTag[b];
        // Binary numeric promotion.
        int wider = a > b ? a : b;
        return TypeEnvironment::typeByTag[wider < kInt ? kInt : wider];
    }
    if (thenType->tag == kBoolean && elseType->tag == kBoolean) {
        return TypeEnvironment::typeByTag[kBoolean];
    }
    return NameResolver::commonType(position, thenType, elseType);
}

Type* IfNode::attr(CheckContext* env, int kindMask, Type* expected) {
    if (!NameResolver::checkKinds(position, KindBits::kAnyValue, kindMask)) {
        type = TypeEnvironment::anyType;
        return type;
    }
    Type* boolean = TypeEnvironment::typeByTag[kBoolean];
    Type* c = cond->attr(env, KindBits::kAnyValue, boolean);
    if (tag == kIf) {
        Type* t = thenPart->attr(env, KindBits::kAnyValue, expected);
        Type* result = NameResolver::commonType(thenPart->position, expected, t);
        if (elsePart) {
            Type* e = elsePart->attr(env, KindBits::kAnyValue, expected);
            result = NameResolver::commonType(elsePart->position, result, e);
        }
        type = result;
        return type;
    }
    // The conditional expression: the type follows from its branches alone, then is checked
    // against what the context expects.
    Type* anything = TypeEnvironment::anythingType;
    // A branch must have a value: a void call is reported once, as no value (358).
    Type* t = NameResolver::checkNonVoid(thenPart->position,
                                         thenPart->attr(env, KindBits::kAnyValue, anything));
    Type* e = NameResolver::checkNonVoid(elsePart->position,
                                         elsePart->attr(env, KindBits::kAnyValue, anything));
    Type* result = conditionalType(elsePart->position, t, e);
    if (result->isPrimitive() && !(c->isPrimitive() && t->isPrimitive() && e->isPrimitive())) {
        // Only a constant condition with constant branches makes a constant: `b ? null : "s"`
        // is a String value, not the constant "s".
        result = result->tag == kClass ? CompilerContext::instance().stringType
                                       : TypeEnvironment::typeByTag[result->tag];
    }
    if (c->isPrimitive() && t->isPrimitive() && e->isPrimitive() && result->tag != kAny) {
        // A constant expression: the selected branch converted to the conditional's type.
        Type* chosen = static_cast<PrimitiveType*>(c)->intValue() == 1 ? t : e;
        Type* folded = ConstantFolder::coerce(chosen, result);
        if (folded->isPrimitive()) result = folded;
    }
    type = NameResolver::checkType(position, result, expected);
    return type;
}

GenOperand* IfNode::gen(CodeGenState* state) {
    const bool statement = tag == kIf;
    if (!statement && type->isPrimitive()) return GenOperand::makeConstOperand(type);
    // Generates a branch: a statement for its effect, a value converted to the node's type.
    auto genBranch = [&](TreeNode* part) {
        if (statement) {
            part->genDrop(state);
        } else {
            part->gen(state)->coerceRef(part->type, type)->load(type);
        }
    };
    if (elsePart && cond->type->isPrimitive()) {
        TreeNode* chosen =
            static_cast<PrimitiveType*>(cond->type)->intValue() == 1 ? thenPart : elsePart;
        if (statement) {
            chosen->gen(state);
            return GenOperand::noneOperand();
        }
        return chosen->gen(state)->coerceRef(chosen->type, type);
    }
    if (statement) CodeGenState::beginStatement(position);
    auto* c = static_cast<CondOperand*>(cond->gen(state)->makeCond());
    JumpChain* falseJumps = c->jumpFalse();
    JumpChain* exit = nullptr;
    if (c->trueJumps != nullptr || c->opcode != 168) {
        CodeGenState::resolve(c->trueJumps);
        genBranch(thenPart);
        exit = CodeGenState::branch(167);
    }
    if (elsePart == nullptr) {
        CodeGenState::resolve(exit);
        exit = falseJumps;
    } else if (falseJumps != nullptr) {
        CodeGenState::resolve(falseJumps);
        genBranch(elsePart);
    }
    CodeGenState::resolve(exit);
    return statement ? GenOperand::noneOperand() : GenOperand::stackOperand();
}

}  // namespace kavo
