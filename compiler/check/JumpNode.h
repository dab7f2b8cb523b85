// JumpNode: base of return, throw, break and continue (tags 13, 14, 23, 24).
#pragma once

#include "TreeNode.h"

namespace kavo {

class FinallyCell;

class JumpNode : public TreeNode {
  public:
    // The try and synchronized statements the jump leaves, outermost first.
    FinallyCell* finallyCells = nullptr;

    JumpNode(int position, int tag) : TreeNode(position, tag) {}

    // Calls the finalizers of the statements left, innermost first.
    void genExits();
    void genExitsThrough(FinallyCell* cell);
    // The statement a break or continue leaves or continues (the label's statement, or the
    // nearest loop or switch), recording the try and synchronized statements on the way; reports
    // 400, 401 or 402 and answers none when there is none.
    TreeNode* findTarget(CheckContext* env, Name* label);
    // Some statement left has a finalizer to run.
    bool leavesFinalizer() const;
};

}  // namespace kavo
