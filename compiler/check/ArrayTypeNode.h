// ArrayTypeNode: an array type T[] (tag 22).
#pragma once

#include "TreeNode.h"

namespace kavo {

class ArrayTypeNode : public TreeNode {
  public:
    void printPrec(int precedence) override;  // NodePrinting.cpp
    TreeNode* elemType;

    ArrayTypeNode(int position, TreeNode* elemType)
        : TreeNode(position, TreeTags::kArrayType), elemType(elemType) {}
};

}  // namespace kavo
