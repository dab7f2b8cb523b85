// ArrayIndexNode: an array element a[i] (tag 6).
#pragma once

#include "TreeNode.h"

namespace kavo {

class ArrayIndexNode : public TreeNode {
  public:
    void printPrec(int precedence) override;  // NodePrinting.cpp
    TreeNode* indexed;
    TreeNode* index;

    ArrayIndexNode(int position, TreeNode* indexed, TreeNode* index)
        : TreeNode(position, TreeTags::kIndex), indexed(indexed), index(index) {}
};

}  // namespace kavo
