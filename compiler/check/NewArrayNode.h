// NewArrayNode: an array creation with dimension expressions (tag 8).
#pragma once

#include <vector>

#include "TreeNode.h"

namespace kavo {

class NewArrayNode : public TreeNode {
  public:
    void printPrec(int precedence) override;  // NodePrinting.cpp
    TreeNode* elemType;  // holds the trailing [] pairs as array types
    std::vector<TreeNode*> dims;

    NewArrayNode(int position, TreeNode* elemType, std::vector<TreeNode*> dims)
        : TreeNode(position, TreeTags::kNewArray), elemType(elemType), dims(std::move(dims)) {}
};

}  // namespace kavo
