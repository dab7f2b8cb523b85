// ClassNaming: nested-class records and the flat and dotted names of classes.
#include "ClassNaming.h"

#include <unordered_set>

#include "ClassSymbol.h"
#include "Name.h"
#include "TypeEnvironment.h"

namespace kavo {

ClassNaming* ClassNaming::find(Name* fullName) {
    auto it = TypeEnvironment::nestedClasses.find(fullName);
    return it == TypeEnvironment::nestedClasses.end() ? nullptr : it->second;
}

std::u16string ClassNaming::sourceName(Name* fullName) {
    if (!fullName) return u"";
    // Outward through the records; a chain that comes back to a name already passed (records
    // left by erroneous source) ends there instead of recursing without end.
    std::u16string text;
    std::unordered_set<Name*> passed;
    for (ClassNaming* record = find(fullName); record && record->outer; record = find(fullName)) {
        if (!passed.insert(fullName).second) break;
        text = u"." + record->simpleName->toString() + text;
        fullName = record->outer->fullName();
    }
    return fullName->toString() + text;
}

Name* ClassNaming::simpleNameOf(Name* defaultName, Name* key) {
    ClassNaming* record = find(key);
    return record ? record->simpleName : defaultName;
}

Name* ClassNaming::flatName(Name* name, Symbol* owner) {
    if (!owner || owner->kind == SymbolKinds::kPackage) return Symbol::qualify(name, owner);
    Symbol* outer = owner->enclosingClassOrPackage();
    return outer->fullName()->join(Name::internByteArray("$"))->join(name);
}

}  // namespace kavo
