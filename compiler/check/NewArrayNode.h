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

    Type* attr(CheckContext* env, int kinds, Type* expected) override;
    GenOperand* gen(CodeGenState* state) override;

    // newarray, anewarray or multianewarray for an array of `dims` given dimensions.
    static void makeNewArray(Type* arrayType, int dims);
    // The JVM newarray code of an element type (0 class, 1 array); CompilerFault otherwise.
    static int arrayCode(Type* elementType);
};

}  // namespace kavo
