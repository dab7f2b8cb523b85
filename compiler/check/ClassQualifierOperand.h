// ClassQualifierOperand: a class name used as the qualifier of a member.
#pragma once

#include "GenOperand.h"

namespace kavo {

class ClassQualifierOperand : public GenOperand {
  public:
    ClassQualifierOperand() : GenOperand(kClassQualifier) {}

    // Instance members bind to this non-virtually; static members need no qualifier code.
    GenOperand* select(TreeNode* tree, Symbol* member) override;
};

}  // namespace kavo
