// EvalLocalOperand: loads, stores and increments of a debugged frame's variable by handle.
#include "EvalLocalOperand.h"

#include "ClassQualifierOperand.h"
#include "CodeGenState.h"
#include "ConstOperand.h"
#include "EvalContextCalls.h"
#include "EvalValueOperand.h"
#include "Symbol.h"
#include "TypeEnvironment.h"
#include "TypeTags.h"

namespace kavo {

// Generates access to a frame variable that is known by name and has no slot in the generated
// method. load, store and select first ask the context for the variable's handle, while index
// works on a handle already on the stack. The operands come from this pool.
OperandPool<EvalLocalOperand> EvalLocalOperand::pool;

EvalLocalOperand* EvalLocalOperand::make(TreeNode* tree, Name* name) {
    EvalLocalOperand* o = pool.take();
    o->tree = tree;
    o->number = 0;
    o->name = name;
    return o;
}

GenOperand* EvalLocalOperand::load(Type* type) {
    EvalContextCalls::getField(tree, nullptr, name);
    EvalContextCalls::getValue(tree, type);
    return stackOperand();
}

void EvalLocalOperand::store(Type* type) {
    EvalContextCalls::getField(tree, nullptr, name);
    // getField has just pushed the handle above the value, but the setter needs it below. swap
    // only exchanges one-word values, so a long or double needs the other pair.
    if (CodeGenState::width(type) == 2) {
        CodeGenState::emitOp(91);  // dup_x2: handle, value, handle
        CodeGenState::emitOp(87);  // pop
    } else {
        CodeGenState::emitOp(95);  // swap
    }
    EvalContextCalls::setValue(tree, type);
}

void EvalLocalOperand::increment(int32_t delta) {
    Type* intType = TypeEnvironment::typeByTag[TypeTags::kInt];
    // load and store each fetch the handle anew, so none has to be kept under the sum.
    load(intType);
    ConstOperand::emitInt(delta);
    CodeGenState::emitOp(96);
    store(intType);
}

GenOperand* EvalLocalOperand::select(TreeNode* selTree, Symbol* member) {
    if (member->flags & SymbolFlags::kStatic) return classQualifier()->select(selTree, member);
    EvalContextCalls::getField(tree, nullptr, name);
    EvalContextCalls::getField(selTree, stackOperand(), member->name);
    return EvalValueOperand::make(selTree);
}

GenOperand* EvalLocalOperand::index() {
    EvalContextCalls::getIndexed(tree);
    return EvalValueOperand::make(tree);
}

}  // namespace kavo
