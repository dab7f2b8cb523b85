// BinaryOpNode: a binary operator (tags 30-48).
#pragma once

#include "TreeNode.h"

namespace kavo {

class OperatorSymbol;

class BinaryOpNode : public TreeNode {
  public:
    TreeNode* lhs;
    TreeNode* rhs;
    OperatorSymbol* operatorSym = nullptr;  // resolved by attribution

    BinaryOpNode(int position, int tag, TreeNode* lhs, TreeNode* rhs)
        : TreeNode(position, tag), lhs(lhs), rhs(rhs) {}
};

}  // namespace kavo
