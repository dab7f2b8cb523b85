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
    genGotoInto(&static_cast<BreakableNode*>(target)->exitChain);
    return GenOperand::noneOperand();
}

}  // namespace kavo
