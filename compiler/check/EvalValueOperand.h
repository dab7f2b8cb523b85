// EvalValueOperand: an IEvaluatorContext handle on the operand stack, a remote value not yet read.
#pragma once

#include "GenOperand.h"

namespace kavo {

class EvalValueOperand : public GenOperand {
  public:
    TreeNode* tree = nullptr;
    EvalValueOperand* link = nullptr;

    EvalValueOperand() : GenOperand(kStack) {}

    GenOperand* load(Type* type) override;
    // The handle and then the value are on the stack.
    void store(Type* type) override;
    void duplicate(Type* type) override;
    void drop(Type* type) override;
    void stash(Type* type, int32_t width) override;
    GenOperand* select(TreeNode* tree, Symbol* member) override;
    GenOperand* index() override;
    // Remote calls are not supported: error 802.
    GenOperand* invoke() override;

    static EvalValueOperand* make(TreeNode* tree);
    static OperandPool<EvalValueOperand> pool;
};

}  // namespace kavo
