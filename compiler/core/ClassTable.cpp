// ClassTable: the full-name map of classes and packages and its index by package.
#include "ClassTable.h"

#include "Name.h"

namespace kavo {

// Maps full names to symbols and keeps a per-package list of names beside the map. packageOf
// supplies the list key: "java.lang.String" goes under "java.lang", and a name without a dot under
// null. erase touches only the map.
Name* ClassTable::packageOf(Name* fullName) {
    if (fullName == nullptr) return nullptr;
    int32_t dot = fullName->lastIndexOf('.');
    return dot < 0 ? nullptr : fullName->substring(0, dot);
}

ClassSymbol*& ClassTable::operator[](Name* fullName) {
    auto [it, inserted] = map.try_emplace(fullName, nullptr);
    // indexed still remembers an erased name, so entering it again does not list it twice.
    if (inserted && indexed.insert(fullName).second)
        byPackage[packageOf(fullName)].push_back(fullName);
    return it->second;
}

std::size_t ClassTable::erase(Name* fullName) {
    return map.erase(fullName);
}

void ClassTable::clear() {
    map.clear();
    byPackage.clear();
    indexed.clear();
}

const std::vector<Name*>& ClassTable::namesIn(Name* packageName) const {
    static const std::vector<Name*> none;
    auto it = byPackage.find(packageName);
    return it == byPackage.end() ? none : it->second;
}

}  // namespace kavo
