// SynchronizedNode: attribution of the lock and code of a synchronized statement (monitorenter,
// then the body as a try statement whose finalizer leaves the monitor).
#include "SynchronizedNode.h"

#include "BlockNode.h"
#include "CodeGenState.h"
#include "GenOperand.h"
#include "IdentifierNode.h"
#include "LocalOperand.h"
#include "NameResolver.h"
#include "SelectNode.h"
#include "Symbol.h"
#include "Type.h"
#include "TypeEnvironment.h"

namespace kavo {

namespace {

constexpr int kMonitorEnter = 194;
constexpr int kMonitorExit = 195;

// The symbol kind a name denotes (package, class, variable...), or 0 for any other tree.
int denotedKind(TreeNode* t) {
    Symbol* s = nullptr;
    if (t->tag == TreeTags::kIdent) s = static_cast<IdentifierNode*>(t)->sym;
    if (t->tag == TreeTags::kSelect) s = static_cast<SelectNode*>(t)->sym;
    return s != nullptr ? s->kind : 0;
}

}  // namespace

SynchronizedNode::SynchronizedNode(int position, TreeNode* lock, TreeNode* body)
    : TryNode(position, TreeTags::kSynchronized, body, {}, new BlockNode(position, position, {})),
      lock(lock) {}

Type* SynchronizedNode::attr(CheckContext* env, int, Type* expected) {
    Type* t = lock->attr(env, 31, TypeEnvironment::anythingType);
    // A class or package name is no lock: only a value has a monitor.
    const int kind = denotedKind(lock);
    if (t->tag != TypeTags::kAny &&
        (kind == SymbolKinds::kPackage || kind == SymbolKinds::kClass)) {
        NameResolver::checkKinds(lock->position, kind, 20);
        lock->type = TypeEnvironment::anyType;
    } else {
        lock->type = NameResolver::checkObjectType(lock->position, t);
    }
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
