// JumpNode: base of return, throw, break and continue (tags 13, 14, 23, 24).
#pragma once

#include "BitVector.h"
#include "TreeNode.h"

namespace kavo {

class FinallyCell;
class JumpChain;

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

    // A jump that leaves finalizers learns only after they are generated whether it reaches its
    // target: each try statement left calls this after its finalizer with the assignment sets at
    // the finalizer's end and whether the finalizer can complete. A finalizer that cannot
    // complete keeps the jump from ever arriving.
    virtual void finalizerGenerated(const BitVector& unassignedAfter,
                                    const BitVector& maybeAssignedAfter, bool completes);

  protected:
    int finalizersPending = 0;
    bool exitCompletes = true;

    // Registers the jump with every statement left that has a finalizer; answers how many.
    int waitForFinalizers();
    // The goto of a break or continue into `*targetChain` (the target's exit or continue chain).
    // When finalizers lie on the way, the goto joins the chain once they are all generated and
    // only when they can all complete, with what they assign counted as assigned at the target.
    void genGotoInto(JumpChain** targetChain);

  private:
    JumpChain* pendingGoto = nullptr;
    JumpChain** pendingTarget = nullptr;
};

}  // namespace kavo
