// ForNode: attribution and code of a for loop.
#include "ForNode.h"

#include "CheckContext.h"
#include "CodeGenState.h"
#include "CondOperand.h"
#include "Diagnostics.h"
#include "GenOperand.h"
#include "MessageCatalog.h"
#include "Scope.h"
#include "TypeEnvironment.h"

namespace kavo {

Type* ForNode::attr(CheckContext* outerEnv, int, Type* expected) {
    // The loop's own scope holds the variables of its init part; they are visible in the
    // condition, the steps and the body.
    env = CheckContext::makeDerivedWithScope(outerEnv, outerEnv->tree, outerEnv->scope->nest());
    for (TreeNode* s : init) s->attr(env, 20, TypeEnvironment::anythingType);
    if (cond != nullptr) cond->attr(env, 20, TypeEnvironment::typeByTag[TypeTags::kBoolean]);
    env->tree = this;
    for (TreeNode* s : step) s->attr(env, 20, TypeEnvironment::anythingType);
    body->attr(env, 20, expected);
    env->scope->unlink();
    type = expected;
    return type;
}

GenOperand* ForNode::gen(CodeGenState* state) {
    clearChains();
    const int firstVar = CodeGenState::nextLocal();
    // Unreachable init statements report themselves; the loop's own line entry is only made
    // where code is emitted.
    if (!init.empty() && CodeGenState::alive) CodeGenState::beginStatement(init[0]->position);
    for (TreeNode* s : init) s->genDrop(state);
    const int start = CodeGenState::curPc();
    BitVector* outerFinals = CodeGenState::enterLoop();
    const bool reachable = CodeGenState::alive;
    CondOperand* c;
    if (cond != nullptr) {
        if (CodeGenState::alive || init.empty()) CodeGenState::beginStatement(cond->position);
        c = genCond(cond, state);
    } else {
        c = GenOperand::makeCondOperand(167);
    }
    exitChain = c->jumpFalse();
    if (!isConstantlyFalse(c)) {
        CodeGenState::resolve(c->trueJumps);
        body->genDrop(state);
        CodeGenState::resolve(continueChain);
        if (!step.empty() && CodeGenState::alive) CodeGenState::beginStatement(step[0]->position);
        for (TreeNode* s : step) s->genDrop(state);
        CodeGenState::resolve(CodeGenState::branch(167), start);
    } else if (reachable) {
        // The body of a loop whose condition is constantly false can never run.
        Diagnostics::warning(body->position, MessageCatalog::m550);
    }
    CodeGenState::resolve(exitChain);
    CodeGenState::leaveLoop(outerFinals);
    CodeGenState::endScopes(firstVar);
    return GenOperand::noneOperand();
}

}  // namespace kavo
