// BinaryOpNode: a binary operator (tags 30-48).
#pragma once

#include "TreeNode.h"

namespace kavo {

class OperatorSymbol;

class BinaryOpNode : public TreeNode {
  public:
    void printPrec(int precedence) override;  // NodePrinting.cpp
    TreeNode* lhs;
    TreeNode* rhs;
    OperatorSymbol* operatorSym = nullptr;  // resolved by attribution

    BinaryOpNode(int position, int tag, TreeNode* lhs, TreeNode* rhs)
        : TreeNode(position, tag), lhs(lhs), rhs(rhs) {}

    // The printer's precedence of a binary operator tag: "||" 0, "&&" 1, "|" 2, "^" 3, "&" 4,
    // equality 5, relational 6, shifts 7, additive 8, multiplicative 9.
    static int precedence(int tag);
};

}  // namespace kavo
