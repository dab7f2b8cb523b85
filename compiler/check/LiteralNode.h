// LiteralNode: an int, long, float, double, char or string literal (tags 90-95).
#pragma once

#include "TreeNode.h"

namespace kavo {

class LiteralNode : public TreeNode {
  public:
    KAVO_NOTHING_TO_DESTROY(LiteralNode)

    void printPrec(int precedence) override;  // NodePrinting.cpp
    Type* value;  // the constant type holding the value

    LiteralNode(int position, int tag, Type* value) : TreeNode(position, tag), value(value) {}

    Type* attr(CheckContext* env, int kinds, Type* expected) override;
    GenOperand* gen(CodeGenState* state) override;
};

}  // namespace kavo
