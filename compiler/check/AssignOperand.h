// AssignOperand: the value of an assignment, on the stack above its target's words.
#pragma once

#include "GenOperand.h"

namespace kavo {

class AssignOperand : public GenOperand {
  public:
    GenOperand* left = nullptr;
    AssignOperand* link = nullptr;

    AssignOperand() : GenOperand(kAssign) {}

    // Keeps a copy of the value below the target, stores, and leaves the value.
    GenOperand* load(Type* type) override;
    void duplicate(Type* type) override;
    // Only the store.
    void drop(Type* type) override;
    void stash(Type* type, int32_t width) override;

    static OperandPool<AssignOperand> pool;
};

}  // namespace kavo
