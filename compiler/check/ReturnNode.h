// ReturnNode: a return statement (tag 13).
#pragma once

#include "JumpNode.h"

namespace kavo {

class MethodDeclNode;

class ReturnNode : public JumpNode {
  public:
    void printPrec(int precedence) override;  // NodePrinting.cpp
    TreeNode* expr;                    // or none
    MethodDeclNode* target = nullptr;  // the method returned from, set by attribution

    ReturnNode(int position, TreeNode* expr) : JumpNode(position, TreeTags::kReturn), expr(expr) {}
    // For synthesised statements: the type is given.
    ReturnNode(int position, TreeNode* expr, Type* type) : ReturnNode(position, expr) {
        this->type = type;
    }
    Type* attr(CheckContext* env, int kindMask, Type* expected) override;
    GenOperand* gen(CodeGenState* state) override;
};

}  // namespace kavo
