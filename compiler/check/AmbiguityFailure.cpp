// AmbiguityFailure: reports the two definitions that match equally (304).
#include "AmbiguityFailure.h"

#include "CompilerUtil.h"
#include "Diagnostics.h"
#include "MessageCatalog.h"
#include "Name.h"

namespace kavo {

// Carries two equally good definitions from a lookup to message 304, which shows each one with its
// owner suffix.
AmbiguityFailure::AmbiguityFailure(Symbol* first, Symbol* second)
    : LookupFailure(FailureKinds::kAmbiguous), first(first), second(second) {}

void AmbiguityFailure::report(int position, ClassSymbol*, const std::vector<Type*>*, Name* name) {
    Name* shown = name;
    // A constructor is looked up under initName, so the message shows its class's name instead.
    if (name == CompilerUtil::initName && first->owner) shown = first->owner->name;
    Diagnostics::error(position, MessageCatalog::m304, shown, first, first->ownerSuffix(), second,
                       second->ownerSuffix());
}

}  // namespace kavo
