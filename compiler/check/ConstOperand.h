// ConstOperand: a compile-time constant, loaded with the shortest instruction.
#pragma once

#include "GenOperand.h"

namespace kavo {

class ConstOperand : public GenOperand {
  public:
    Type* constant = nullptr;  // a constant type
    ConstOperand* link = nullptr;

    ConstOperand() : GenOperand(kConst) {}

    GenOperand* load(Type* type) override;
    // Folds the conversion into a new constant; emits nothing (except towards a reference).
    GenOperand* coerce(Type* type, int32_t from, int32_t to) override;
    GenOperand* makeCond() override;

    // Makes an int constant and loads it.
    static void emitInt(int32_t value);

    static OperandPool<ConstOperand> pool;
};

}  // namespace kavo
