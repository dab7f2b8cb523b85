// TypeEnvironment: storage of the environment fields that types, symbols and scopes reach.
#include "TypeEnvironment.h"

#include <algorithm>

namespace kavo {

// Holds the one shared set of environment pointers, each starting out null or empty. reset() puts
// that empty state back, while a Snapshot copies the current values when built and writes them
// back when destroyed, whatever was set in between. A new field therefore has to be added to
// reset() and to both ends of Snapshot.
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
    // Only the pointers are dropped; the objects they point to are not deleted here.
    for (int i = 0; i < TypeTags::kCount; ++i) {
        typeByTag[i] = nullptr;
        boxClassName[i] = nullptr;
    }
    rootPackage = predefinedClass = nullptr;
    arrayClassType = functionType = anyType = anythingType = nullptr;
    arrayMembers = emptyScope = nullptr;
    nestedClasses.clear();
}

// Copies pointers, not the objects behind them, and leaves the live fields as they are, so a
// caller wanting an empty environment calls reset() afterwards.
TypeEnvironment::Snapshot::Snapshot()
    : rootPackage_(rootPackage),
      predefinedClass_(predefinedClass),
      arrayClassType_(arrayClassType),
      arrayMembers_(arrayMembers),
      functionType_(functionType),
      emptyScope_(emptyScope),
      anyType_(anyType),
      anythingType_(anythingType),
      nestedClasses_(nestedClasses) {
    std::copy(std::begin(typeByTag), std::end(typeByTag), typeByTag_);
    std::copy(std::begin(boxClassName), std::end(boxClassName), boxClassName_);
}

TypeEnvironment::Snapshot::~Snapshot() {
    // Overlapping snapshots must end in reverse order, because the last one destroyed decides the
    // final values.
    std::copy(std::begin(typeByTag_), std::end(typeByTag_), typeByTag);
    std::copy(std::begin(boxClassName_), std::end(boxClassName_), boxClassName);
    rootPackage = rootPackage_;
    predefinedClass = predefinedClass_;
    arrayClassType = arrayClassType_;
    arrayMembers = arrayMembers_;
    functionType = functionType_;
    emptyScope = emptyScope_;
    anyType = anyType_;
    anythingType = anythingType_;
    nestedClasses = nestedClasses_;
}

}  // namespace kavo
