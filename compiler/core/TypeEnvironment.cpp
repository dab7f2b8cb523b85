// TypeEnvironment: storage of the environment fields that types, symbols and scopes reach.
#include "TypeEnvironment.h"

namespace kavo {

Type* TypeEnvironment::typeByTag[TypeTags::kCount];
Name* TypeEnvironment::boxClassName[TypeTags::kCount];
ClassSymbol* TypeEnvironment::rootPackage = nullptr;
ClassSymbol* TypeEnvironment::predefinedClass = nullptr;
Type* TypeEnvironment::arrayClassType = nullptr;
Scope* TypeEnvironment::arrayMembers = nullptr;
Type* TypeEnvironment::functionType = nullptr;
Scope* TypeEnvironment::emptyScope = nullptr;
Type* TypeEnvironment::anyType = nullptr;
Type* TypeEnvironment::anythingType = nullptr;
std::unordered_map<Name*, ClassNaming*> TypeEnvironment::nestedClasses;

void TypeEnvironment::reset() {
    for (int i = 0; i < TypeTags::kCount; ++i) {
        typeByTag[i] = nullptr;
        boxClassName[i] = nullptr;
    }
    rootPackage = predefinedClass = nullptr;
    arrayClassType = functionType = anyType = anythingType = nullptr;
    arrayMembers = emptyScope = nullptr;
    nestedClasses.clear();
}

}  // namespace kavo
