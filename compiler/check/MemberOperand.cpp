// MemberOperand: field access and invocation instructions with their stack effects.
#include "MemberOperand.h"

#include "ClassSymbol.h"
#include "CodeGenState.h"
#include "CompilerUtil.h"
#include "MethodSymbol.h"
#include "Type.h"
#include "VariableSymbol.h"

namespace kavo {

// Emits the instructions for a selected field or method, choosing the static or instance form and
// telling the code state how the stack depth changes. The instance forms expect the object
// reference on the stack, below any value or arguments. Final fields selected on this also pass
// through the definite-assignment checks, under the variable number the method being generated
// gave them.
OperandPool<MemberOperand> MemberOperand::pool;

namespace {

bool isStatic(const Symbol* m) {
    return (m->flags & SymbolFlags::kStatic) != 0;
}

bool isFinal(const Symbol* m) {
    return (m->flags & SymbolFlags::kFinal) != 0;
}

// Answers -1 for a symbol that is not a variable; a field that is not tracked can carry -1 as
// well.
int32_t varNumber(Symbol* m) {
    auto* v = dynamic_cast<VariableSymbol*>(m);
    return v ? v->varNumber : -1;
}

}  // namespace

GenOperand* MemberOperand::load(Type*) {
    CompilerUtil::check(kind == kField);
    if (selfQualified && isFinal(member)) CodeGenState::checkInit(tree, varNumber(member));
    const int32_t w = CodeGenState::width(member->type);
    if (isStatic(member)) {
        CodeGenState::emitOpDelta(178, w);
    } else {
        // getfield replaces the reference by the value, so a long changes the depth by 2 - 1 = 1.
        CodeGenState::emitOpDelta(180, w - 1);
    }
    CodeGenState::emit2(CodeGenState::poolIndexOf(member));
    return stackOperand();
}

void MemberOperand::store(Type*) {
    if (selfQualified && isFinal(member)) {
        // Check first, then mark: the other way round, the first assignment of a blank final would
        // look like a second one.
        CodeGenState::checkFinalAssign(tree, varNumber(member));
        CodeGenState::markAssigned(varNumber(member));
    }
    const int32_t w = CodeGenState::width(member->type);
    if (isStatic(member)) {
        CodeGenState::emitOpDelta(179, -w);
    } else {
        // putfield takes the value and the reference: -3 for a long.
        CodeGenState::emitOpDelta(181, -w - 1);
    }
    CodeGenState::emit2(CodeGenState::poolIndexOf(member));
}

void MemberOperand::duplicate(Type*) {
    // A static field has no reference on the stack, so there is nothing to copy; drop skips it for
    // the same reason.
    if (!isStatic(member)) CodeGenState::emitOp(89);
}

void MemberOperand::drop(Type*) {
    if (!isStatic(member)) CodeGenState::emitOp(87);
}

// Copies the value below what the later store consumes. Widths 1 and 2 give dup (89) and dup2 (92)
// for a static field, dup_x1 (90) and dup2_x1 (93) for an instance field.
void MemberOperand::stash(Type*, int32_t width) {
    if (isStatic(member)) {
        CodeGenState::emitOp(3 * width + 86);
    } else {
        // The object reference is one word below the value.
        CodeGenState::emitOp(3 * width + 87);
    }
}

GenOperand* MemberOperand::invoke() {
    Type* mt = member->type;
    const int32_t args = CodeGenState::totalWidth(*mt->argTypes());
    Type* result = mt->resultType();
    const int32_t r = CodeGenState::width(result);
    int32_t effect = r - args;
    if (isStatic(member)) {
        CodeGenState::emitOpDelta(184, effect);
        CodeGenState::emit2(CodeGenState::poolIndexOf(member));
    } else {
        // The receiver is popped along with the arguments.
        effect -= 1;
        if (member->owner->flags & SymbolFlags::kInterface) {
            CodeGenState::emitOpDelta(185, effect);
            CodeGenState::emit2(CodeGenState::poolIndexOf(member));
            // invokeinterface carries its argument size in words, receiver included, and then a
            // zero byte: a long and an int give 3 + 1 = 4.
            CodeGenState::emit1(args + 1);
            CodeGenState::emit1(0);
        } else {
            // Super calls, private methods and constructors must reach exactly this method, so
            // they bypass virtual dispatch.
            const bool special = nonVirtual || (member->flags & SymbolFlags::kPrivate) ||
                                 member->name == MethodSymbol::initName;
            CodeGenState::emitOpDelta(special ? 183 : 182, effect);
            CodeGenState::emit2(CodeGenState::poolIndexOf(member));
        }
    }
    return r == 0 ? noneOperand() : stackOperand();
}

MemberOperand* GenOperand::makeMemberOperand(TreeNode* tree, Symbol* member, bool nonVirtual,
                                             bool selfQualified) {
    MemberOperand* o = MemberOperand::pool.take();
    o->kind = member->kind == SymbolKinds::kVariable ? kField : kMethod;
    o->tree = tree;
    o->member = member;
    o->nonVirtual = nonVirtual;
    o->selfQualified = selfQualified;
    return o;
}

MemberOperand* GenOperand::makeMemberOperand(TreeNode* tree, Symbol* member) {
    return makeMemberOperand(tree, member, false, false);
}

}  // namespace kavo
