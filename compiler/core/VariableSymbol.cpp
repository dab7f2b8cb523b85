// VariableSymbol: fields, locals and parameters.
#include "VariableSymbol.h"

#include "Name.h"

namespace kavo {

VariableSymbol::VariableSymbol(int flags, Name* name, Type* type, Symbol* owner)
    : Symbol(flags, SymbolKinds::kVariable, name, type, owner) {}

std::u16string VariableSymbol::toString() const {
    return u"variable " + (name ? name->toString() : u"");
}

}  // namespace kavo
