// EvalValueOperand: reads, writes and selections on a remote value's handle.
#include "EvalValueOperand.h"

#include "ClassQualifierOperand.h"
#include "CodeGenState.h"
#include "Diagnostics.h"
#include "EvalContextCalls.h"
#include "MessageCatalog.h"
#include "Symbol.h"
#include "TreeNode.h"

namespace kavo {

// Works on a handle that is already on the operand stack: load trades it for the value, store uses
// up both handle and value, and select and index leave a new handle in its place.
OperandPool<EvalValueOperand> EvalValueOperand::pool;

EvalValueOperand* EvalValueOperand::make(TreeNode* tree) {
    EvalValueOperand* o = pool.take();
    o->tree = tree;
    return o;
}

GenOperand* EvalValueOperand::load(Type* type) {
    EvalContextCalls::getValue(tree, type);
    return stackOperand();
}

void EvalValueOperand::store(Type* type) {
    EvalContextCalls::setValue(tree, type);
}

void EvalValueOperand::duplicate(Type*) {
    // A handle takes one word whatever the value's type, so the type is ignored.
    CodeGenState::emitOp(89);
}

void EvalValueOperand::drop(Type*) {
    CodeGenState::emitOp(87);
}

void EvalValueOperand::stash(Type*, int32_t width) {
    // Width 1 gives 90 and width 2 gives 93.
    CodeGenState::emitOp(3 * width + 87);  // dup_x1 or dup2_x1: the value goes below the handle
}

GenOperand* EvalValueOperand::select(TreeNode* selTree, Symbol* member) {
    if (member->flags & SymbolFlags::kStatic) {
        // A static member needs no receiver, so the handle is popped to keep the stack balanced.
        CodeGenState::emitOp(87);
        return classQualifier()->select(selTree, member);
    }
    EvalContextCalls::getField(selTree, stackOperand(), member->name);
    return make(selTree);
}

GenOperand* EvalValueOperand::index() {
    EvalContextCalls::getIndexed(tree);
    return this;
}

GenOperand* EvalValueOperand::invoke() {
    Diagnostics::error(tree ? tree->position : CodeGenState::statPos, MessageCatalog::m802);
    return noneOperand();
}

}  // namespace kavo
