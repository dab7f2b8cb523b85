// CondOperand: a condition as a branch opcode with pending true and false jumps.
#pragma once

#include "GenOperand.h"

namespace kavo {

class CondOperand : public GenOperand {
  public:
    JumpChain* trueJumps = nullptr;
    JumpChain* falseJumps = nullptr;
    // The branch taken when the condition holds; 167 always, 168 never.
    int32_t opcode = 168;
    CondOperand* link = nullptr;

    CondOperand() : GenOperand(kCond) {}

    // The jumps taken when the condition holds (emits the branch).
    JumpChain* jumpTrue();
    // The jumps taken when it fails (emits the negated branch).
    JumpChain* jumpFalse();
    CondOperand* negate();

    GenOperand* makeCond() override { return this; }
    // Materialises the condition as 1 or 0.
    GenOperand* load(Type* type) override;
    void duplicate(Type* type) override;
    void drop(Type* type) override;
    void stash(Type* type, int32_t width) override;

    static OperandPool<CondOperand> pool;
};

}  // namespace kavo
