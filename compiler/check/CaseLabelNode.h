// CaseLabelNode: one case or default label of a switch with its statements (tag 19).
#pragma once

#include <vector>

#include "TreeNode.h"

namespace kavo {

class CaseLabelNode : public TreeNode {
  public:
    void printPrec(int precedence) override;  // NodePrinting.cpp
    TreeNode* label;                          // the case expression; none for default
    std::vector<TreeNode*> stats;
    int value = 0;  // the label's int value, set by attribution
    // The type the label must be assignable to: the switch's selector type (byte, char, short or
    // int), set by the switch before attribution.
    Type* labelType = nullptr;

    CaseLabelNode(int position, TreeNode* label, std::vector<TreeNode*> stats)
        : TreeNode(position, TreeTags::kCase), label(label), stats(std::move(stats)) {}
    Type* attr(CheckContext* env, int kindMask, Type* expected) override;
    GenOperand* gen(CodeGenState* state) override;
};

}  // namespace kavo
