// BreakableNode: base of the statements a break or continue can target (loops, labels, switch).
#pragma once

#include "TreeNode.h"

namespace kavo {

class JumpChain;

class BreakableNode : public TreeNode {
  public:
    JumpChain* exitChain = nullptr;      // jumps to the statement's end, during generation
    JumpChain* continueChain = nullptr;  // jumps to the loop's continue point

    BreakableNode(int position, int tag) : TreeNode(position, tag) {}
};

}  // namespace kavo
