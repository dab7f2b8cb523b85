// ArrayTypeNode: an array type T[] (tag 22).
#pragma once

#include "TreeNode.h"

namespace kavo {

class ArrayTypeNode : public TreeNode {
  public:
    KAVO_NOTHING_TO_DESTROY(ArrayTypeNode)

    void printPrec(int precedence) override;  // NodePrinting.cpp
    TreeNode* elemType;

    ArrayTypeNode(int position, TreeNode* elemType)
        : TreeNode(position, TreeTags::kArrayType), elemType(elemType) {}

    // A type only: generating it is the base class's failure.
    Type* attr(CheckContext* env, int kinds, Type* expected) override;
};

}  // namespace kavo
