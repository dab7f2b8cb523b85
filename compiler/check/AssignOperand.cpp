// AssignOperand: stores of assignment expressions used as values or as statements.
#include "AssignOperand.h"

#include "CodeGenState.h"
#include "CompilerFault.h"

namespace kavo {

// Delays an assignment's store until its consumer is known: load and duplicate keep the value as
// well, while drop only stores it.
OperandPool<AssignOperand> AssignOperand::pool;

GenOperand* AssignOperand::load(Type* type) {
    // The copy has to be made before the store, which uses up the value and the target's words.
    left->stash(type, CodeGenState::width(type));
    left->store(type);
    return stackOperand();
}

void AssignOperand::duplicate(Type* type) {
    load(type);
    stackOperand()->duplicate(type);
}

void AssignOperand::drop(Type* type) {
    left->store(type);
}

void AssignOperand::stash(Type*, int32_t) {
    throw CompilerFault("stash");
}

AssignOperand* GenOperand::makeAssignOperand(GenOperand* left) {
    AssignOperand* o = AssignOperand::pool.take();
    o->left = left;
    return o;
}

}  // namespace kavo
