// BinaryOpNode: a binary operator (tags 30-48).
#pragma once

#include <initializer_list>
#include <vector>

#include "TreeNode.h"

namespace kavo {

class OperatorSymbol;

class BinaryOpNode : public TreeNode {
  public:
    KAVO_NOTHING_TO_DESTROY(BinaryOpNode)

    void printPrec(int precedence) override;  // NodePrinting.cpp
    TreeNode* lhs;
    TreeNode* rhs;
    OperatorSymbol* operatorSym = nullptr;  // resolved by attribution

    BinaryOpNode(int position, int tag, TreeNode* lhs, TreeNode* rhs)
        : TreeNode(position, tag), lhs(lhs), rhs(rhs) {}

    // Both operands, then the operator resolved like a method on their types; two constant
    // operands fold.
    Type* attr(CheckContext* env, int kindMask, Type* expected) override;
    GenOperand* gen(CodeGenState* state) override;

    // The code of a non-conditional binary operator whose left operand is already generated
    // into `left` (also compound assignment): both operands loaded and promoted, the operation.
    static GenOperand* genBinary(OperatorSymbol* op, int tag, GenOperand* left, TreeNode* rightTree,
                                 TreeNode* leftTree);
    // Converts the value of that type on the stack to a String with the matching
    // String.valueOf (a reference of any kind through valueOf(Object)).
    static void genStringValue(Type* type);

    // The operator named `name` for these operand types, resolved like an unqualified method
    // (a missing one is reported as a method not found); none after an error.
    static OperatorSymbol* resolveOperator(int position, Name* name, CheckContext* env,
                                           std::initializer_list<Type*> operands);
    // The interned operator name of a binary tag.
    static Name* operatorName(int tag);
    // The printer's precedence of a binary operator tag: "||" 0, "&&" 1, "|" 2, "^" 3, "&" 4,
    // equality 5, relational 6, shifts 7, additive 8, multiplicative 9.
    static int precedence(int tag);
};

}  // namespace kavo
