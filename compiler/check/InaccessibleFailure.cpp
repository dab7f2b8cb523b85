// InaccessibleFailure: reports the load error met while a class or package was looked up (302).
#include "InaccessibleFailure.h"

#include "Diagnostics.h"
#include "MessageCatalog.h"
#include "Name.h"
#include "NameResolver.h"

namespace kavo {

InaccessibleFailure::InaccessibleFailure(std::string error, int kinds)
    : LookupFailure(FailureKinds::kInaccessible), error(std::move(error)), kinds(kinds) {}

void InaccessibleFailure::report(int position, ClassSymbol*, const std::vector<Type*>*,
                                 Name* name) {
    Diagnostics::error(position, MessageCatalog::m302, NameResolver::kindNames(kinds), name, error);
}

}  // namespace kavo
