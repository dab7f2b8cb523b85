// LabelNode: a labelled statement (tag 15).
#pragma once

#include "BreakableNode.h"

namespace kavo {

// Pairs a label with its body as a jump target: attr refuses a label already in use around it, and
// gen resolves the exit chain right after the body.
class LabelNode : public BreakableNode {
  public:
    KAVO_NOTHING_TO_DESTROY(LabelNode)

    void printPrec(int precedence) override;  // NodePrinting.cpp
    Name* label;
    TreeNode* body;

    LabelNode(int position, Name* label, TreeNode* body)
        : BreakableNode(position, TreeTags::kLabelled), label(label), body(body) {}
    Type* attr(CheckContext* env, int kindMask, Type* expected) override;
    GenOperand* gen(CodeGenState* state) override;
};

}  // namespace kavo
