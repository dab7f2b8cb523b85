// BreakNode: attribution and code of a break statement.
#include "BreakNode.h"

#include "BreakableNode.h"
#include "CodeGenState.h"
#include "GenOperand.h"

namespace kavo {

Type* BreakNode::attr(CheckContext* env, int, Type* expected) {
    target = findTarget(env, label);
    type = expected;
    return type;
}

GenOperand* BreakNode::gen(CodeGenState*) {
    CodeGenState::beginStatement(position);
    genExits();
    auto* t = static_cast<BreakableNode*>(target);
    t->exitChain = CodeGenState::mergeChains(t->exitChain, CodeGenState::branch(167));
    return GenOperand::noneOperand();
}

}  // namespace kavo
