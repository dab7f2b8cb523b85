// ForNode: a for loop (tag 12).
#pragma once

#include <vector>

#include "BreakableNode.h"

namespace kavo {

class ForNode : public BreakableNode {
  public:
    void printPrec(int precedence) override;  // NodePrinting.cpp
    std::vector<TreeNode*> init;  // variable declarations or expression statements
    TreeNode* cond;               // or none
    std::vector<TreeNode*> step;  // expression statements
    TreeNode* body;
    CheckContext* env = nullptr;  // the loop's own environment

    ForNode(int position, std::vector<TreeNode*> init, TreeNode* cond, std::vector<TreeNode*> step,
            TreeNode* body)
        : BreakableNode(position, TreeTags::kFor),
          init(std::move(init)),
          cond(cond),
          step(std::move(step)),
          body(body) {}
    Type* attr(CheckContext* env, int kindMask, Type* expected) override;
    GenOperand* gen(CodeGenState* state) override;
};

}  // namespace kavo
