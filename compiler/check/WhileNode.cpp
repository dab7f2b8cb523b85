// WhileNode: attribution and code of a while loop.
#include "WhileNode.h"

#include "CheckContext.h"
#include "CodeGenState.h"
#include "CondOperand.h"
#include "Diagnostics.h"
#include "GenOperand.h"
#include "MessageCatalog.h"
#include "TypeEnvironment.h"

namespace kavo {

// Checks a while loop and emits its code with the test at the top. Attribution demands a boolean
// condition and checks the body in an environment derived for this node; generation places the
// condition at start, the body after it and a branch back, and resolves the exit chain last.
Type* WhileNode::attr(CheckContext* env, int, Type* expected) {
    cond->attr(env, 20, TypeEnvironment::typeByTag[TypeTags::kBoolean]);
    body->attr(CheckContext::makeDerived(env, this), 20, expected);
    type = expected;
    return type;
}

GenOperand* WhileNode::gen(CodeGenState* state) {
    clearChains();
    CodeGenState::beginStatement(position);
    const int start = CodeGenState::curPc();
    BitVector* outerFinals = CodeGenState::enterLoop();
    // Read before the condition and its jump are generated, so the warning depends on whether the
    // loop itself could be reached.
    const bool reachable = CodeGenState::alive;
    CondOperand* c = genCond(cond, state);
    exitChain = c->jumpFalse();
    if (!isConstantlyFalse(c)) {
        CodeGenState::resolve(c->trueJumps);
        body->genDrop(state);
        // Continues land on the backward branch, which leads to the condition again.
        CodeGenState::resolve(continueChain);
        CodeGenState::resolve(CodeGenState::branch(167), start);
    } else if (reachable) {
        // The body of while (false) can never run.
        Diagnostics::warning(body->position, MessageCatalog::m550);
    }
    CodeGenState::resolve(exitChain);
    CodeGenState::leaveLoop(outerFinals);
    return GenOperand::noneOperand();
}

}  // namespace kavo
