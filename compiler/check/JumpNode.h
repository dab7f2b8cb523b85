// JumpNode: base of return, throw, break and continue (tags 13, 14, 23, 24).
#pragma once

#include "TreeNode.h"

namespace kavo {

class FinallyCell;

class JumpNode : public TreeNode {
  public:
    FinallyCell* finallyCells = nullptr;  // the try and synchronized statements the jump leaves

    JumpNode(int position, int tag) : TreeNode(position, tag) {}
};

}  // namespace kavo
