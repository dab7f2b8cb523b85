// IScopeEntry: a (symbol, value) pair answered by the constant-pool enumerations of the symbol
// view.
#pragma once

namespace kavo {

class ISymbolView;
class SlotArray;

class IScopeEntry {
  public:
    virtual ~IScopeEntry() = default;
    virtual ISymbolView* getSymbol() const = 0;
    // The source lines that use the symbol; none when nothing was recorded.
    virtual SlotArray* getValue() const = 0;
};

}  // namespace kavo
