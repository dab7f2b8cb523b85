// ContinueNode: a continue statement (tag 24).
#pragma once

#include "JumpNode.h"

namespace kavo {

class ContinueNode : public JumpNode {
  public:
    KAVO_NOTHING_TO_DESTROY(ContinueNode)

    void printPrec(int precedence) override;  // NodePrinting.cpp
    Name* label;                 // or none
    TreeNode* target = nullptr;  // the loop continued, set by attribution

    ContinueNode(int position, Name* label)
        : JumpNode(position, TreeTags::kContinue), label(label) {}
    Type* attr(CheckContext* env, int kindMask, Type* expected) override;
    GenOperand* gen(CodeGenState* state) override;
};

}  // namespace kavo
