// ExprStatementNode: an expression used as a statement (tag 27).
#pragma once

#include "TreeNode.h"

namespace kavo {

class ExprStatementNode : public TreeNode {
  public:
    KAVO_NOTHING_TO_DESTROY(ExprStatementNode)

    void printPrec(int precedence) override;  // NodePrinting.cpp
    TreeNode* expr;
    TreeNode* replacement = nullptr;  // set only by code that builds the statement

    ExprStatementNode(int position, TreeNode* expr)
        : TreeNode(position, TreeTags::kExprStatement), expr(expr) {}
    // For synthesised statements: the type is given.
    ExprStatementNode(int position, TreeNode* expr, Type* type)
        : ExprStatementNode(position, expr) {
        this->type = type;
    }
    Type* attr(CheckContext* env, int kindMask, Type* expected) override;
    GenOperand* gen(CodeGenState* state) override;
};

}  // namespace kavo
