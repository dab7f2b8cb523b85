// BreakNode: a break statement (tag 23).
#pragma once

#include "JumpNode.h"

namespace kavo {

class BreakNode : public JumpNode {
  public:
    KAVO_NOTHING_TO_DESTROY(BreakNode)

    void printPrec(int precedence) override;  // NodePrinting.cpp
    Name* label;                 // or none
    TreeNode* target = nullptr;  // the statement left, set by attribution

    BreakNode(int position, Name* label) : JumpNode(position, TreeTags::kBreak), label(label) {}
    Type* attr(CheckContext* env, int kindMask, Type* expected) override;
    GenOperand* gen(CodeGenState* state) override;
};

}  // namespace kavo
