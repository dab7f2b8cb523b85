// BreakableNode: the loop condition helpers shared by while, do and for.
#include "BreakableNode.h"

#include "CondOperand.h"
#include "GenOperand.h"

namespace kavo {

namespace {
constexpr int kNever = 168;
}

CondOperand* BreakableNode::genCond(TreeNode* cond, CodeGenState* state) {
    return static_cast<CondOperand*>(cond->gen(state)->makeCond());
}

bool BreakableNode::isConstantlyFalse(const CondOperand* cond) {
    return cond->trueJumps == nullptr && cond->opcode == kNever;
}

}  // namespace kavo
