// SynchronizedNode: attribution of the lock and code of a synchronized statement (monitorenter,
// then the body as a try statement whose finalizer leaves the monitor).
#include "SynchronizedNode.h"

#include "BlockNode.h"
#include "CodeGenState.h"
#include "GenOperand.h"
#include "LocalOperand.h"
#include "NameResolver.h"
#include "Symbol.h"
#include "Type.h"
#include "TypeEnvironment.h"

namespace kavo {

namespace {

constexpr int kMonitorEnter = 194;
constexpr int kMonitorExit = 195;

}  // namespace

SynchronizedNode::SynchronizedNode(int position, TreeNode* lock, TreeNode* body)
    : TryNode(position, TreeTags::kSynchronized, body, {}, new BlockNode(position, position, {})),
      lock(lock) {}

Type* SynchronizedNode::attr(CheckContext* env, int, Type* expected) {
    // The lock is a value like any other: a class name or an undefined name is reported by the
    // value lookup, and only a value has a monitor.
    Type* t = lock->attr(env, 20, TypeEnvironment::anythingType);
    lock->type = NameResolver::checkObjectType(lock->position, t);
    return attrTry(env, expected);
}

GenOperand* SynchronizedNode::gen(CodeGenState* state) {
    CodeGenState::beginStatement(position);
    lockVar = CodeGenState::newLocal(lock->type);
    lock->genLoad(state);
    GenOperand::makeLocalOperand(this, lockVar)->store(lock->type);
    GenOperand::makeLocalOperand(this, lockVar)->load(lock->type);
    CodeGenState::emitOp(kMonitorEnter);
    genTry(state);
    if (CodeGenState::alive)
        CodeGenState::enterReachable(CodeGenState::depth, unassignedAfterBody,
                                     maybeAssignedAfterBody);
    return GenOperand::noneOperand();
}

void SynchronizedNode::genMonitorExit() {
    GenOperand::makeLocalOperand(this, lockVar)->load(lock->type);
    CodeGenState::emitOp(kMonitorExit);
}

}  // namespace kavo
