// VariableSymbol: a field, local variable or parameter.
#pragma once

#include "Symbol.h"

namespace kavo {

class TreeNode;

class VariableSymbol : public Symbol {
  public:
    // The declaring node of a final variable with an initialiser, until that is attributed.
    TreeNode* constantInit = nullptr;
    // -2 when made, -1 once declared, then the local-variable number.
    int varNumber = -2;

    VariableSymbol(int flags, Name* name, Type* type, Symbol* owner);
    std::u16string toString() const override;
};

}  // namespace kavo
