// MemberOperand: a field (kind 7) or method (kind 8) selected on a qualifier.
#pragma once

#include "GenOperand.h"

namespace kavo {

class MemberOperand : public GenOperand {
  public:
    TreeNode* tree = nullptr;
    Symbol* member = nullptr;
    bool nonVirtual = false;     // selected on super: invokespecial
    bool selfQualified = false;  // selected on this (or a class name): blank finals are tracked
    MemberOperand* link = nullptr;

    MemberOperand() : GenOperand(kField) {}

    GenOperand* load(Type* type) override;
    void store(Type* type) override;
    void duplicate(Type* type) override;
    void drop(Type* type) override;
    void stash(Type* type, int32_t width) override;
    GenOperand* invoke() override;

    static OperandPool<MemberOperand> pool;
};

}  // namespace kavo
