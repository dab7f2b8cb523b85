// ScopeEntry: the symbol as its read-only view.
#include "ScopeEntry.h"

#include "Symbol.h"

namespace kavo {

ISymbolView* ScopeEntry::getSymbol() const {
    return symbol;
}

}  // namespace kavo
