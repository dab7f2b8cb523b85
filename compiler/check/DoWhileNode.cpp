// DoWhileNode: attribution and code of a do-while loop.
#include "DoWhileNode.h"

#include "CheckContext.h"
#include "CodeGenState.h"
#include "CondOperand.h"
#include "GenOperand.h"
#include "TypeEnvironment.h"

namespace kavo {

Type* DoWhileNode::attr(CheckContext* env, int, Type* expected) {
    body->attr(CheckContext::makeDerived(env, this), 20, expected);
    cond->attr(env, 20, TypeEnvironment::typeByTag[TypeTags::kBoolean]);
    type = expected;
    return type;
}

GenOperand* DoWhileNode::gen(CodeGenState* state) {
    clearChains();
    const int start = CodeGenState::curPc();
    BitVector* outerFinals = CodeGenState::enterLoop();
    body->genDrop(state);
    CodeGenState::resolve(continueChain);
    // A body that always breaks leaves the condition unreachable: it is no statement, so no
    // warning.
    if (CodeGenState::alive) CodeGenState::beginStatement(cond->position);
    CondOperand* c = genCond(cond, state);
    CodeGenState::resolve(c->jumpTrue(), start);
    CodeGenState::resolve(c->falseJumps);
    CodeGenState::resolve(exitChain);
    CodeGenState::leaveLoop(outerFinals);
    return GenOperand::noneOperand();
}

}  // namespace kavo
