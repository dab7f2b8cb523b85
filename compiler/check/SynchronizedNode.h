// SynchronizedNode: a synchronized statement (tag 20), generated as a try with a finalizer.
#pragma once

#include "TryNode.h"

namespace kavo {

class SynchronizedNode : public TryNode {
  public:
    void printPrec(int precedence) override;  // NodePrinting.cpp
    TreeNode* lock;
    int lockVar = -1;  // the lock variable's number, during generation

    // The finalizer is an empty block (the monitor exit is generated in its place).
    SynchronizedNode(int position, TreeNode* lock, TreeNode* body);

    Type* attr(CheckContext* env, int kindMask, Type* expected) override;
    GenOperand* gen(CodeGenState* state) override;
    void genFinalizer(CodeGenState*) override { genMonitorExit(); }
    // Loads the lock and leaves its monitor.
    void genMonitorExit();
};

}  // namespace kavo
