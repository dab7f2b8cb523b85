// ArrayIndexNode: an array element a[i] (tag 6).
#pragma once

#include "TreeNode.h"

namespace kavo {

// Pairs an array expression with its index; attr must run before gen, which loads the array by the
// type that checking left on it and then answers the element's operand.
class ArrayIndexNode : public TreeNode {
  public:
    KAVO_NOTHING_TO_DESTROY(ArrayIndexNode)

    void printPrec(int precedence) override;  // NodePrinting.cpp
    TreeNode* indexed;
    TreeNode* index;

    ArrayIndexNode(int position, TreeNode* indexed, TreeNode* index)
        : TreeNode(position, TreeTags::kIndex), indexed(indexed), index(index) {}

    Type* attr(CheckContext* env, int kinds, Type* expected) override;
    GenOperand* gen(CodeGenState* state) override;
};

}  // namespace kavo
