// IfNode: an if statement (tag 28) or a conditional expression c ? a : b (tag 4).
#pragma once

#include "TreeNode.h"

namespace kavo {

class IfNode : public TreeNode {
  public:
    void printPrec(int precedence) override;  // NodePrinting.cpp
    TreeNode* cond;
    TreeNode* thenPart;
    TreeNode* elsePart;  // none for an if statement without else

    IfNode(int position, int tag, TreeNode* cond, TreeNode* thenPart, TreeNode* elsePart)
        : TreeNode(position, tag), cond(cond), thenPart(thenPart), elsePart(elsePart) {}
    // For synthesised trees: the type is given.
    IfNode(int position, int tag, TreeNode* cond, TreeNode* thenPart, TreeNode* elsePart,
           Type* type)
        : IfNode(position, tag, cond, thenPart, elsePart) {
        this->type = type;
    }
};

}  // namespace kavo
