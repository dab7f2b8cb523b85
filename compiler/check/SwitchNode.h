// SwitchNode: a switch statement (tag 21).
#pragma once

#include <vector>

#include "BreakableNode.h"
#include "CaseLabelNode.h"

namespace kavo {

// Holds the selector and the cases of a switch in source order; attribution writes a label type
// and value into the cases, and generation reads the values back, so it must run second.
class SwitchNode : public BreakableNode {
  public:
    void printPrec(int precedence) override;  // NodePrinting.cpp
    TreeNode* selector;
    std::vector<CaseLabelNode*> cases;

    SwitchNode(int position, TreeNode* selector, std::vector<CaseLabelNode*> cases)
        : BreakableNode(position, TreeTags::kSwitch), selector(selector), cases(std::move(cases)) {}
    Type* attr(CheckContext* env, int kindMask, Type* expected) override;
    GenOperand* gen(CodeGenState* state) override;
};

}  // namespace kavo
