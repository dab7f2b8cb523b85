// ClassNaming: nested-class records and the flat and dotted names of classes.
#include "ClassNaming.h"

#include <algorithm>
#include <vector>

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
    // Class files read from the class path may name each other as outer classes in a ring: the
    // walk out stops at a name it has passed already and shows that one flat.
    std::vector<Name*> passed;
    std::u16string inner;
    Name* name = fullName;
    for (;;) {
        ClassNaming* record = find(name);
        if (!record || !record->outer ||
            std::find(passed.begin(), passed.end(), name) != passed.end())
            break;
        passed.push_back(name);
        inner = u"." + record->simpleName->toString() + inner;
        name = record->outer->fullName();
    }
    return name->toString() + inner;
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
