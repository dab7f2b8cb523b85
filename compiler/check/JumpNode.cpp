// JumpNode: the targets of break and continue and the finalizer calls of a jump that leaves try
// and synchronized statements.
#include "JumpNode.h"

#include "BreakableNode.h"
#include "CheckContext.h"
#include "Diagnostics.h"
#include "FinallyCell.h"
#include "LabelNode.h"
#include "MessageCatalog.h"
#include "Name.h"
#include "TryNode.h"

namespace kavo {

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
