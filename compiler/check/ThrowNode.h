// ThrowNode: a throw statement (tag 14).
#pragma once

#include "JumpNode.h"

namespace kavo {

// Holds a throw statement's expression and, from attribution on, the context it was checked in;
// until then that context is null.
class ThrowNode : public JumpNode {
  public:
    void printPrec(int precedence) override;  // NodePrinting.cpp
    TreeNode* expr;
    CheckContext* env = nullptr;

    ThrowNode(int position, TreeNode* expr) : JumpNode(position, TreeTags::kThrow), expr(expr) {}
    Type* attr(CheckContext* env, int kindMask, Type* expected) override;
    GenOperand* gen(CodeGenState* state) override;
};

}  // namespace kavo
