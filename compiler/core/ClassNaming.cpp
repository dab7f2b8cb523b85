// ClassNaming: nested-class records and the flat and dotted names of classes.
#include "ClassNaming.h"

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
    ClassNaming* record = find(fullName);
    if (!record || !record->outer) return fullName->toString();
    return sourceName(record->outer->fullName()) + u"." + record->simpleName->toString();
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
