// WhileNode: a while loop (tag 11).
#pragma once

#include "BreakableNode.h"

namespace kavo {

// Holds the two subtrees of the loop, while the exit and continue chains that its code generation
// resolves are inherited rather than declared here.
class WhileNode : public BreakableNode {
  public:
    KAVO_NOTHING_TO_DESTROY(WhileNode)

    void printPrec(int precedence) override;  // NodePrinting.cpp
    TreeNode* cond;
    TreeNode* body;

    WhileNode(int position, TreeNode* cond, TreeNode* body)
        : BreakableNode(position, TreeTags::kWhile), cond(cond), body(body) {}
    Type* attr(CheckContext* env, int kindMask, Type* expected) override;
    GenOperand* gen(CodeGenState* state) override;
};

}  // namespace kavo
