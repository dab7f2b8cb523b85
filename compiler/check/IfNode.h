// IfNode: an if statement (tag 28) or a conditional expression c ? a : b (tag 4).
#pragma once

#include "TreeNode.h"

namespace kavo {

class IfNode : public TreeNode {
  public:
    KAVO_NOTHING_TO_DESTROY(IfNode)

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

    Type* attr(CheckContext* env, int kindMask, Type* expected) override;
    GenOperand* gen(CodeGenState* state) override;
    // The type of a conditional expression with branches of these types (the language's rules:
    // equal types, byte and short, an int constant that fits the other branch's byte, char or
    // short, binary numeric promotion, else the common reference type).
    static Type* conditionalType(int position, Type* thenType, Type* elseType);
};

}  // namespace kavo
