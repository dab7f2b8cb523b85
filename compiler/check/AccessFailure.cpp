// AccessFailure: reports why a found definition may not be accessed (311, 306, 307).
#include "AccessFailure.h"

#include "ClassSymbol.h"
#include "CompilerUtil.h"
#include "Diagnostics.h"
#include "MessageCatalog.h"
#include "Name.h"
#include "NameResolver.h"

namespace kavo {

AccessFailure::AccessFailure(Symbol* symbol)
    : LookupFailure(FailureKinds::kAccess), symbol(symbol) {}

void AccessFailure::report(int position, ClassSymbol* site, const std::vector<Type*>* argTypes,
                           Name* name) {
    Symbol* s = symbol;
    if (s->name == CompilerUtil::initName && s->owner != site) {
        // A constructor is only found through its own class: elsewhere it is simply missing.
        NameResolver::missingMethod->report(position, site, argTypes, name);
        return;
    }
    switch (s->flags & (SymbolFlags::kPublic | SymbolFlags::kPrivate | SymbolFlags::kProtected)) {
        case SymbolFlags::kPublic:
            Diagnostics::error(position, MessageCatalog::m311, s->owner, s);
            break;
        case 0:
            Diagnostics::error(position, MessageCatalog::m307, s, s->ownerSuffix());
            break;
        default:
            Diagnostics::error(
                position, MessageCatalog::m306, s,
                Symbol::flagNames(s->flags & (SymbolFlags::kPrivate | SymbolFlags::kProtected)),
                s->ownerSuffix());
            break;
    }
}

}  // namespace kavo
