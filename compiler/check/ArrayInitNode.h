// ArrayInitNode: an array initializer { a, b }, alone or after new T[] (tag 10).
#pragma once

#include <vector>

#include "TreeNode.h"

namespace kavo {

class ArrayInitNode : public TreeNode {
  public:
    void printPrec(int precedence) override;  // NodePrinting.cpp
    std::vector<TreeNode*> elems;
    TreeNode* arrayType;  // the type of new T[] {...}; none for a bare initializer

    ArrayInitNode(int position, std::vector<TreeNode*> elems, TreeNode* arrayType)
        : TreeNode(position, TreeTags::kArrayInit), elems(std::move(elems)), arrayType(arrayType) {}
};

}  // namespace kavo
