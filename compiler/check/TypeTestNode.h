// TypeTestNode: instanceof (tag 61) or a cast (tag 62).
#pragma once

#include "TreeNode.h"

namespace kavo {

class TypeTestNode : public TreeNode {
  public:
    KAVO_NOTHING_TO_DESTROY(TypeTestNode)

    void printPrec(int precedence) override;  // NodePrinting.cpp
    TreeNode* expr;                           // the tested or converted expression
    TreeNode* clazz;                          // the type tree

    TypeTestNode(int position, int tag, TreeNode* expr, TreeNode* clazz)
        : TreeNode(position, tag), expr(expr), clazz(clazz) {}

    // A cast of a constant to a primitive type or String stays a constant.
    Type* attr(CheckContext* env, int kindMask, Type* expected) override;
    GenOperand* gen(CodeGenState* state) override;
};

}  // namespace kavo
