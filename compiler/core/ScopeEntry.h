// ScopeEntry: a symbol with the reference list a kept constant pool holds for it.
#pragma once

#include "IScopeEntry.h"
#include "RunArena.h"

namespace kavo {

class Symbol;

class ScopeEntry : public IScopeEntry {
  public:
    KAVO_RUN_LIFETIME

    Symbol* symbol;
    SlotArray* value;

    ScopeEntry(Symbol* symbol, SlotArray* value) : symbol(symbol), value(value) {}
    ISymbolView* getSymbol() const override;
    SlotArray* getValue() const override { return value; }
};

}  // namespace kavo
