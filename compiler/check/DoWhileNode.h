// DoWhileNode: a do-while loop (tag 9).
#pragma once

#include "BreakableNode.h"

namespace kavo {

// Generates the body before the condition, whose true jumps lead back to the start, so the body is
// entered once before any test; continue jumps land at the condition.
class DoWhileNode : public BreakableNode {
  public:
    KAVO_NOTHING_TO_DESTROY(DoWhileNode)

    void printPrec(int precedence) override;  // NodePrinting.cpp
    TreeNode* cond;
    TreeNode* body;

    DoWhileNode(int position, TreeNode* body, TreeNode* cond)
        : BreakableNode(position, TreeTags::kDoWhile), cond(cond), body(body) {}
    Type* attr(CheckContext* env, int kindMask, Type* expected) override;
    GenOperand* gen(CodeGenState* state) override;
};

}  // namespace kavo
