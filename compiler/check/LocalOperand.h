// LocalOperand: a local variable (or parameter) of the method being generated.
#pragma once

#include "GenOperand.h"

namespace kavo {

class LocalOperand : public GenOperand {
  public:
    TreeNode* tree = nullptr;  // for diagnostics
    int32_t number = 0;        // variable number
    LocalOperand* link = nullptr;

    LocalOperand() : GenOperand(kLocal) {}
    LocalOperand(TreeNode* tree, int32_t number) : GenOperand(kLocal), tree(tree), number(number) {}

    GenOperand* load(Type* type) override;
    void store(Type* type) override;
    // iinc by delta (one byte, or two after the wide prefix).
    virtual void increment(int32_t delta);

    static OperandPool<LocalOperand> pool;
};

}  // namespace kavo
