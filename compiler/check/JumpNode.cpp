// JumpNode: the targets of break and continue and the finalizer calls of a jump that leaves try
// and synchronized statements.
#include "JumpNode.h"

#include "BreakableNode.h"
#include "CheckContext.h"
#include "CodeGenState.h"
#include "Diagnostics.h"
#include "FinallyCell.h"
#include "LabelNode.h"
#include "MessageCatalog.h"
#include "Name.h"
#include "TryNode.h"

namespace kavo {

namespace {
constexpr int kGoto = 167;
}  // namespace

bool JumpNode::leavesFinalizer() const {
    for (FinallyCell* c = finallyCells; c != nullptr; c = c->next) {
        if (c->statement->finalizer != nullptr) return true;
    }
    return false;
}

void JumpNode::genExits() {
    if (finallyCells != nullptr) genExitsThrough(finallyCells);
}

void JumpNode::genExitsThrough(FinallyCell* cell) {
    // The list runs outward to inward: the innermost finalizer runs first.
    if (cell->next != nullptr) genExitsThrough(cell->next);
    cell->statement->genFinallyCall();
}

int JumpNode::waitForFinalizers() {
    finalizersPending = 0;
    exitCompletes = true;
    for (FinallyCell* c = finallyCells; c != nullptr; c = c->next) {
        if (c->statement->finalizer == nullptr) continue;
        c->statement->jumpsThrough.push_back(this);
        ++finalizersPending;
    }
    return finalizersPending;
}

void JumpNode::genGotoInto(JumpChain** targetChain) {
    pendingGoto = nullptr;
    JumpChain* jump = CodeGenState::branch(kGoto);
    if (jump == nullptr) return;
    if (waitForFinalizers() == 0) {
        *targetChain = CodeGenState::mergeChains(*targetChain, jump);
        return;
    }
    pendingGoto = jump;
    pendingTarget = targetChain;
}

void JumpNode::finalizerGenerated(const BitVector& unassignedAfter,
                                  const BitVector& maybeAssignedAfter, bool completes) {
    // The target's chain is resolved only after the target's end, so after every finalizer
    // inside the target.
    if (pendingGoto == nullptr) return;
    exitCompletes = exitCompletes && completes;
    pendingGoto->unassigned.intersect(unassignedAfter);
    pendingGoto->maybeAssigned.unite(maybeAssignedAfter);
    if (--finalizersPending > 0) return;
    // A finalizer that cannot complete has no ret: the goto stays unresolved in code that no
    // path reaches.
    if (exitCompletes) *pendingTarget = CodeGenState::mergeChains(*pendingTarget, pendingGoto);
    pendingGoto = nullptr;
}

TreeNode* JumpNode::findTarget(CheckContext* env, Name* label) {
    finallyCells = nullptr;
    for (CheckContext* e = env; e != nullptr; e = e->outer) {
        TreeNode* t = e->tree;
        if (t == nullptr) continue;
        // A jump never leaves its method or initializer.
        if (t->tag == TreeTags::kMethodDecl || t->tag == TreeTags::kClassDecl) break;
        if (label != nullptr) {
            if (t->tag == TreeTags::kLabelled && static_cast<LabelNode*>(t)->label == label)
                return t;
        } else if (BreakableNode::isLoopTag(t->tag) ||
                   (tag == TreeTags::kBreak && t->tag == TreeTags::kSwitch)) {
            return t;
        }
        if (t->tag == TreeTags::kTry || t->tag == TreeTags::kSynchronized)
            finallyCells = new FinallyCell(static_cast<TryNode*>(t), finallyCells);
    }
    if (label != nullptr) {
        Diagnostics::error(position, MessageCatalog::m400, label);
    } else {
        Diagnostics::error(position,
                           tag == TreeTags::kBreak ? MessageCatalog::m401 : MessageCatalog::m402);
    }
    return nullptr;
}

}  // namespace kavo
