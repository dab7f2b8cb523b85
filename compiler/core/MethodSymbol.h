// MethodSymbol: a method or constructor, with the code buffer of its generation.
#pragma once

#include "Symbol.h"

namespace kavo {

class CodeBuffer;

class MethodSymbol : public Symbol {
  public:
    CodeBuffer* code = nullptr;

    MethodSymbol(int flags, Name* name, Type* type, Symbol* owner);

    bool isConstructor() const;
    // This method overrides `other` (same argument types, visible, not a constructor).
    bool overrides(Symbol* other) const;
    // The first method of this name in the owner's members that this one overrides.
    Symbol* findOverridden() const;
    std::u16string toString() const override;

    static void init();
    static Name* initName;
    static Name* clinitName;
};

}  // namespace kavo
