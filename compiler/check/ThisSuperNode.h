// ThisSuperNode: this (tag 80) or super (tag 81), plain or qualified.
#pragma once

#include "TreeNode.h"

namespace kavo {

class Symbol;

class ThisSuperNode : public TreeNode {
  public:
    KAVO_NOTHING_TO_DESTROY(ThisSuperNode)

    void printPrec(int precedence) override;  // NodePrinting.cpp
    // A class name for Outer.this, or the outer instance of outer.super(...); none when plain.
    TreeNode* qualifier;
    Symbol* constructor = nullptr;  // when the node is the target of a constructor call

    ThisSuperNode(int position, int tag, TreeNode* qualifier)
        : TreeNode(position, tag), qualifier(qualifier) {}

    Type* attr(CheckContext* env, int kinds, Type* expected) override;
    GenOperand* gen(CodeGenState* state) override;
};

}  // namespace kavo
