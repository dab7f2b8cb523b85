// VariableSymbol: fields, locals and parameters.
#include "VariableSymbol.h"

#include "Name.h"

namespace kavo {

VariableSymbol::VariableSymbol(int flags, Name* name, Type* type, Symbol* owner)
    : Symbol(flags, SymbolKinds::kVariable, name, type, owner) {}

std::u16string VariableSymbol::toString() const {
    std::u16string text = name ? name->toString() : u"";
    // A captured local's copy in a local class ("val$" + name) is named as the source names it.
    if ((flags & SymbolFlags::kSynthetic) && text.starts_with(u"val$")) text.erase(0, 4);
    return u"variable " + text;
}

}  // namespace kavo
