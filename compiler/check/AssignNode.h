// AssignNode: a plain (tag 49) or compound assignment (tags 50-60, the operator's tag + 12).
#pragma once

#include "TreeNode.h"

namespace kavo {

class OperatorSymbol;

class AssignNode : public TreeNode {
  public:
    KAVO_NOTHING_TO_DESTROY(AssignNode)

    void printPrec(int precedence) override;  // NodePrinting.cpp
    TreeNode* lhs;                            // the target
    TreeNode* rhs;                            // the value
    OperatorSymbol* operatorSym = nullptr;    // compound forms only, resolved by attribution

    AssignNode(int position, int tag, TreeNode* lhs, TreeNode* rhs)
        : TreeNode(position, tag), lhs(lhs), rhs(rhs) {}
    // For synthesised assignments: the type is given.
    AssignNode(int position, int tag, TreeNode* lhs, TreeNode* rhs, Type* type)
        : AssignNode(position, tag, lhs, rhs) {
        this->type = type;
    }

    Type* attr(CheckContext* env, int kindMask, Type* expected) override;
    GenOperand* gen(CodeGenState* state) override;
};

}  // namespace kavo
