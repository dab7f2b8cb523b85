// GenOperand: the base item operations (void, stack value, array element, this, super), the
// shared items and the release of the pooled items.
#include "GenOperand.h"

#include <string>

#include "AssignOperand.h"
#include "ClassQualifierOperand.h"
#include "CodeGenState.h"
#include "CompilerContext.h"
#include "CompilerFault.h"
#include "CompilerUtil.h"
#include "CondOperand.h"
#include "ConstOperand.h"
#include "LocalOperand.h"
#include "MemberOperand.h"
#include "Symbol.h"
#include "TreeNode.h"
#include "Type.h"
#include "TypeEnvironment.h"
#include "TypeTags.h"

namespace kavo {

// Indexed by the kind constants kNone (0) to kSuper (4), so the array order must match them. The
// slots stay null until initClass has run.
GenOperand* GenOperand::shared_[5] = {};
ClassQualifierOperand* GenOperand::classQualifier_ = nullptr;
EvalOperandPort GenOperand::evalPort;

// A repeated call keeps the existing shared items, so pointers already handed out stay valid, and
// just sets the two hooks again. The hooks dispatch virtually, so a derived item's own load or
// drop runs.
void GenOperand::initClass() {
    if (!shared_[0]) {
        for (int k = 0; k < 5; ++k) shared_[k] = new GenOperand(k);
        classQualifier_ = new ClassQualifierOperand();
    }
    TreeNode::loadItem = [](GenOperand* item, Type* type) { return item->load(type); };
    TreeNode::dropItem = [](GenOperand* item, Type* type) { item->drop(type); };
}

// Nothing is freed here: the items move to their free chains and take() hands them out again. An
// item pointer kept across this call may therefore later describe another operand. The shared
// items belong to no pool and are unaffected.
void GenOperand::releaseAll() {
    LocalOperand::pool.releaseAll();
    MemberOperand::pool.releaseAll();
    ConstOperand::pool.releaseAll();
    AssignOperand::pool.releaseAll();
    CondOperand::pool.releaseAll();
}

GenOperand* GenOperand::noneOperand() {
    return shared_[kNone];
}

GenOperand* GenOperand::stackOperand() {
    return shared_[kStack];
}

GenOperand* GenOperand::indexOperand() {
    return shared_[kIndexed];
}

// With evaluation on and a self hook installed, this and super both come from that hook; otherwise
// the shared item stands for local slot 0.
GenOperand* GenOperand::thisOperand() {
    if (CompilerContext::instance().options.evaluating && evalPort.self) return evalPort.self();
    return shared_[kThis];
}

GenOperand* GenOperand::superOperand() {
    if (CompilerContext::instance().options.evaluating && evalPort.self) return evalPort.self();
    return shared_[kSuper];
}

ClassQualifierOperand* GenOperand::classQualifier() {
    return classQualifier_;
}

// The result says where the value is afterwards, so callers must go on with it and not with the
// old item. An array element takes 46 plus the type code: 46 (iaload) for an int, 50 (aaload) for
// a reference, whose code is 4. this and super both load slot 0 with 42 (aload_0).
GenOperand* GenOperand::load(Type* type) {
    switch (kind) {
        case kNone:
        case kStack:
            return this;
        case kIndexed:
            CodeGenState::emitOp(46 + CodeGenState::typecode(type));
            return stackOperand();
        case kThis:
        case kSuper:
            CodeGenState::emitOp(42);
            return stackOperand();
        default:
            throw CompilerFault("load " + std::to_string(kind));
    }
}

// The array, the index and the new value must already be on the stack in that order. Base kinds
// other than an array element have no place to store to.
void GenOperand::store(Type* type) {
    if (kind != kIndexed) throw CompilerFault("store " + std::to_string(kind));
    CodeGenState::emitOp(79 + CodeGenState::typecode(type));
}

// An array element occupies two words, array and index, so it needs 92 (dup2) whatever its element
// type. Kinds with nothing on the stack emit nothing.
void GenOperand::duplicate(Type* type) {
    if (kind == kStack) {
        CompilerUtil::check(type->tag != TypeTags::kVoid);
        CodeGenState::emitOp(CodeGenState::width(type) == 2 ? 92 : 89);
    } else if (kind == kIndexed) {
        CodeGenState::emitOp(92);
    }
}

void GenOperand::drop(Type* type) {
    if (kind == kStack) {
        CodeGenState::emitOp(CodeGenState::width(type) == 2 ? 88 : 87);
    } else if (kind == kIndexed) {
        CodeGenState::emitOp(88);
    }
}

// The opcode follows from both sizes. With width 1, a one-word stack value gives 3 + 87 = 90
// (dup_x1) and a two-word one 91 (dup_x2); an item with no words on the stack gives 89, a plain
// dup.
void GenOperand::stash(Type* type, int32_t width) {
    if (kind == kStack) {
        CodeGenState::emitOp(3 * width + 87 + (CodeGenState::width(type) == 2 ? 1 : 0));
    } else if (kind == kIndexed) {
        CodeGenState::emitOp(3 * width + 88);
    } else {
        CodeGenState::emitOp(3 * width + 86);
    }
}

GenOperand* GenOperand::makeCond() {
    load(TypeEnvironment::typeByTag[TypeTags::kBoolean]);
    return makeCondOperand(154);
}

// Int to long gives 132 + 0 + 1 = 133 (i2l); long to int gives 132 + 3 + 0 + 1 = 136 (l2i), the
// extra 1 skipping the absent same-type slot. Targets 5 to 7 (byte, char, short) then need a
// narrowing step, 145 to 147, even when both sides truncate to int.
GenOperand* GenOperand::coerce(Type* type, int32_t from, int32_t to) {
    if (from == to) return this;
    load(type);
    const int32_t f = CodeGenState::truncTypecode(from);
    const int32_t t = CodeGenState::truncTypecode(to);
    if (f != t) CodeGenState::emitOp(132 + 3 * f + t + (f >= t ? 1 : 0));
    if (to >= 5 && to <= 7) CodeGenState::emitOp(140 + to);
    return stackOperand();
}

// A widening reference conversion emits nothing and leaves the item unloaded; any other one loads
// it and adds a checkcast (192). Mixing a reference with a primitive fails the check.
GenOperand* GenOperand::coerceRef(Type* from, Type* to) {
    const int32_t f = CodeGenState::typecode(from);
    const int32_t t = CodeGenState::typecode(to);
    if (f == 4 && t == 4) {
        if (from->subtype(to)) return this;
        load(from);
        CodeGenState::emitOp2(192, CodeGenState::poolIndex(to));
        return stackOperand();
    }
    CompilerUtil::check(f != 4 && t != 4);
    return coerce(from, f, t);
}

GenOperand* GenOperand::invoke() {
    throw CompilerFault("invoke");
}

GenOperand* GenOperand::select(TreeNode* tree, Symbol* member) {
    Type* ownerType = member->owner->type;
    if (member->flags & SymbolFlags::kStatic) {
        // The qualifier is evaluated and its value discarded: an array element or a field is
        // read first, so that a null reference or a bad index still throws.
        if (kind == kIndexed || kind == kField) {
            load(ownerType)->drop(ownerType);
        } else {
            drop(ownerType);
        }
    } else {
        load(ownerType);
    }
    // Selecting through super makes the member item non-virtual; selecting through this marks it
    // as self-qualified.
    return makeMemberOperand(tree, member, kind == kSuper, kind == kThis);
}

GenOperand* GenOperand::index() {
    return indexOperand();
}

}  // namespace kavo
