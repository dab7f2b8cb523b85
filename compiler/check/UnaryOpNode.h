// UnaryOpNode: a prefix or postfix operator (tags 71-78).
#pragma once

#include "TreeNode.h"

namespace kavo {

class OperatorSymbol;

class UnaryOpNode : public TreeNode {
  public:
    KAVO_NOTHING_TO_DESTROY(UnaryOpNode)

    void printPrec(int precedence) override;  // NodePrinting.cpp
    TreeNode* operand;
    OperatorSymbol* operatorSym = nullptr;  // resolved by attribution

    UnaryOpNode(int position, int tag, TreeNode* operand)
        : TreeNode(position, tag), operand(operand) {}

    // The operator resolved like a method on the operand's type; a constant operand folds.
    Type* attr(CheckContext* env, int kindMask, Type* expected) override;
    GenOperand* gen(CodeGenState* state) override;

    // The interned operator name of a unary tag: "+", "-", "!", "~", "++", "--".
    static Name* operatorName(int tag);
};

}  // namespace kavo
