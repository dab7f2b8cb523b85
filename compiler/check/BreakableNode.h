// BreakableNode: base of the statements a break or continue can target (loops, labels, switch).
#pragma once

#include "TreeNode.h"

namespace kavo {

class CondOperand;
class JumpChain;

class BreakableNode : public TreeNode {
  public:
    JumpChain* exitChain = nullptr;      // jumps to the statement's end, during generation
    JumpChain* continueChain = nullptr;  // jumps to the loop's continue point

    BreakableNode(int position, int tag) : TreeNode(position, tag) {}

    // Tags 9, 11 and 12: the statements a continue can target.
    static bool isLoopTag(int tag) {
        return tag == TreeTags::kDoWhile || tag == TreeTags::kWhile || tag == TreeTags::kFor;
    }

  protected:
    // Forgets the jumps of an earlier generation (a method is generated again with wide jumps).
    void clearChains() {
        exitChain = nullptr;
        continueChain = nullptr;
    }
    // The loop condition's code as a condition operand.
    static CondOperand* genCond(TreeNode* cond, CodeGenState* state);
    // The condition never holds: the loop body is never entered.
    static bool isConstantlyFalse(const CondOperand* cond);
};

}  // namespace kavo
